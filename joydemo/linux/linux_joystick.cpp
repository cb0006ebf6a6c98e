#include "joydemo/linux/linux_joystick.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <numeric>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/stick_file_rule.h"
#include "joydemo/linux/joystick_discovery.h"

namespace joydemo {
namespace {

// Reads that come back short (a writer that sends a byte at a time) must not stretch a
// sample either.
constexpr int most_reads_per_sample = 16;

OpenProblem problem_of_error(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
        case ENODEV:
            return OpenProblem::missing;
        case EACCES:
        case EPERM:
            return OpenProblem::no_permission;
        case EISDIR:
            return OpenProblem::not_a_joystick;
        default:
            return OpenProblem::other;
    }
}

bool acceptable_type(mode_t mode) {
    return S_ISCHR(mode) || S_ISFIFO(mode) || S_ISREG(mode);
}

// What the one rule finds wrong with a FIFO or regular file opened as the stick.
OpenProblem stick_file_problem(const struct stat& status) {
    switch (suite::stick_file_fault(status, ::getuid())) {
        case suite::StickFileFault::none:
            return OpenProblem::none;
        case suite::StickFileFault::foreign_owner:
            return OpenProblem::foreign_owner;
        case suite::StickFileFault::writable_by_others:
            return OpenProblem::writable_by_others;
    }
    return OpenProblem::other;
}

// What keeps `status` from being the user's own FIFO, or `none`.
OpenProblem own_fifo_problem(const struct stat& status) {
    if (S_ISLNK(status.st_mode)) {
        return OpenProblem::symbolic_link;
    }
    if (!S_ISFIFO(status.st_mode)) {
        return OpenProblem::not_a_fifo;
    }
    return stick_file_problem(status);
}

// What keeps the descriptor with `status` from being a named device, or `none`.
// `through_link`: the path was a symbolic link, which a device node may be (the udev names
// in /dev/input/by-id) but a FIFO or file must not: its owner would be the link's target's,
// and the link anyone's.
OpenProblem named_device_problem(const struct stat& status, bool through_link) {
    if (!acceptable_type(status.st_mode)) {
        return OpenProblem::not_a_joystick;
    }
    if (S_ISCHR(status.st_mode)) {
        // The system's device nodes are root's (or, as a login's terminal, the user's) and
        // taken as they are; one of another user is a terminal that user opened and writes
        // into, as a link planted at the named path may lead to.
        return status.st_uid == ::getuid() || status.st_uid == 0 ? OpenProblem::none
                                                                 : OpenProblem::foreign_owner;
    }
    return through_link ? OpenProblem::symbolic_link : stick_file_problem(status);
}

}  // namespace

OpenedDevice open_joystick_device(const std::string& path, OpenRule rule, EventDeviceProbe& probe) {
    OpenedDevice opened;
    // O_NOCTTY: a terminal named as the joystick must not become the controlling
    // terminal of a joydemo started without one, whose hang-up would then end it.
    const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (rule == OpenRule::own_fifo) {
        // Looked at before opening, so that a device or someone else's FIFO planted at
        // the path is not even opened; checked again on the descriptor below, which is
        // what counts.
        struct stat link_status {};
        if (::lstat(path.c_str(), &link_status) != 0) {
            opened.problem = problem_of_error(errno);
            return opened;
        }
        opened.problem = own_fifo_problem(link_status);
        if (opened.problem != OpenProblem::none) {
            return opened;
        }
    }
    // A link is told apart on opening, not by looking at the path first, which could be
    // swapped in between; only a device is then opened through it.
    int fd = ::open(path.c_str(), flags | O_NOFOLLOW);
    const bool through_link = fd < 0 && errno == ELOOP && rule == OpenRule::any_device;
    if (through_link) {
        fd = ::open(path.c_str(), flags);
    }
    if (fd < 0) {
        const int error = errno;
        if (error == ENXIO) {
            // A socket, or a device file whose device is not there (a stick unplugged).
            struct stat path_status {};
            const bool socket =
                ::stat(path.c_str(), &path_status) == 0 && S_ISSOCK(path_status.st_mode);
            opened.problem = socket ? OpenProblem::not_a_joystick : OpenProblem::missing;
        } else {
            opened.problem = rule == OpenRule::own_fifo && error == ELOOP
                                 ? OpenProblem::symbolic_link
                                 : problem_of_error(error);
        }
        return opened;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        ::close(fd);
        opened.problem = OpenProblem::other;
        return opened;
    }
    opened.problem = rule == OpenRule::own_fifo ? own_fifo_problem(status)
                                                : named_device_problem(status, through_link);
    // Whoever may write into such a file reaches only its driver, not the readers: what
    // they read is the driver's to say, as for a device node, and as for a device node its
    // owner must be the user or root (a file system another user serves says what they
    // want it to).
    if (opened.problem != OpenProblem::none && rule == OpenRule::any_device &&
        S_ISREG(status.st_mode) && probe.event_device(path, fd) != nullptr) {
        opened.problem = status.st_uid == ::getuid() || status.st_uid == 0
                             ? OpenProblem::none
                             : OpenProblem::foreign_owner;
    }
    if (opened.problem != OpenProblem::none) {
        ::close(fd);
        return opened;
    }
    opened.fd = fd;
    opened.type = status.st_mode & S_IFMT;
    opened.device = status.st_dev;
    opened.inode = status.st_ino;
    return opened;
}

LinuxJoystick::LinuxJoystick(std::string path, Clock& clock, OpenRule rule, EventDeviceProbe& probe)
    : path_(std::move(path)), clock_(clock), rule_(rule), probe_(probe) {
    open_device();
}

LinuxJoystick::LinuxJoystick(std::string path, OpenedDevice opened, Clock& clock, OpenRule rule,
                             EventDeviceProbe& probe)
    : path_(std::move(path)), clock_(clock), rule_(rule), probe_(probe) {
    next_open_attempt_ = clock_.now() + reopen_interval;
    if (opened.fd >= 0) {
        take(opened);
    }
}

LinuxJoystick::~LinuxJoystick() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    stop_watching();
}

bool LinuxJoystick::take(const OpenedDevice& opened) {
    std::unique_ptr<EventDeviceQueries> queries = probe_.event_device(path_, opened.fd);
    std::optional<EventDeviceFacts> facts;
    // The pad lost is looked for among event nodes: one that does not answer as such is
    // not it.
    if (!queries && event_identity_) {
        ::close(opened.fd);
        return false;
    }
    if (queries) {
        facts = describe_event_device(*queries);
        if (facts->kind != DeviceKind::joystick ||
            (event_identity_ && !same_device(*event_identity_, facts->identity))) {
            ::close(opened.fd);
            return false;
        }
    }
    fd_ = opened.fd;
    is_fifo_ = opened.type == S_IFIFO;
    // An event node served as a regular file (a test's) gives what it holds, as a device.
    is_regular_file_ = opened.type == S_IFREG && !queries;
    device_ = opened.device;
    inode_ = opened.inode;
    flooded_ = false;
    without_writer_ = false;
    decoder_.drop_partial();
    event_queries_ = std::move(queries);
    if (facts) {
        event_identity_ = facts->identity;
        event_decoder_ = EvdevDecoder(facts->numbering, facts->ranges);
        event_decoder_.take_device_state(state_, *event_queries_);
        stop_watching();
    }
    return true;
}

void LinuxJoystick::open_device() {
    next_open_attempt_ = clock_.now() + reopen_interval;
    if (event_identity_) {
        look_for_event_device();
        return;
    }
    const OpenedDevice opened = open_joystick_device(path_, rule_, probe_);
    if (opened.fd >= 0) {
        take(opened);
    }
}

void LinuxJoystick::unplugged() {
    event_queries_.reset();
    ::close(fd_);
    fd_ = -1;
    state_.buttons.fill(false);
    decoder_.drop_partial();
    event_decoder_.drop_partial();
    flooded_ = false;
    next_open_attempt_ = clock_.now() + reopen_interval;
    if (event_identity_) {
        watch_for_event_device();
    }
}

void LinuxJoystick::on_wake() {
    if (fd_ >= 0) {
        read_records();
        watched_and_quiet_ = drained_;
        return;
    }
    // The directory changed: what the watch says is taken in whole, and every node looked
    // at, rather than trusting names in a queue that may have run over.
    std::array<char, 4096> events{};
    while (::read(directory_watch_, events.data(), events.size()) > 0) {
    }
    look_for_event_device();
}

void LinuxJoystick::watch_for_event_device() {
    stop_watching();
    const std::string directory(path_.substr(0, path_.rfind('/') + 1));
    directory_watch_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // udev makes the node first and gives it its group and mode (or the seat's access
    // list) after: a change of attributes may be what makes it readable.
    if (directory_watch_ >= 0 &&
        ::inotify_add_watch(directory_watch_, directory.empty() ? "." : directory.c_str(),
                            IN_CREATE | IN_ATTRIB | IN_MOVED_TO) < 0) {
        stop_watching();
    }
    // Watched, nothing needs a look on a timer; the look now finds a device back already.
    if (directory_watch_ >= 0) {
        next_open_attempt_ = std::chrono::nanoseconds::max();
    }
    look_for_event_device();
}

void LinuxJoystick::stop_watching() {
    if (directory_watch_ >= 0) {
        ::close(directory_watch_);
        directory_watch_ = -1;
    }
}

void LinuxJoystick::look_for_event_device() {
    const std::size_t slash = path_.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : path_.substr(0, slash);
    const std::string unplugged_path = path_;
    for (const std::string& node : event_nodes_in_order(directory, directory_names(directory))) {
        const OpenedDevice opened = open_joystick_device(node, OpenRule::any_device, probe_);
        if (opened.fd < 0) {
            continue;
        }
        // The node of the device lost, should it linger, is not that device come back: a
        // device plugged in again gets a node of its own, even under the same name.
        if (opened.device == device_ && opened.inode == inode_) {
            ::close(opened.fd);
            continue;
        }
        path_ = node;
        if (take(opened)) {
            return;
        }
    }
    path_ = unplugged_path;
}

bool LinuxJoystick::path_names_open_device() const {
    struct stat status {};
    const int result = rule_ == OpenRule::own_fifo ? ::lstat(path_.c_str(), &status)
                                                   : ::stat(path_.c_str(), &status);
    return result == 0 && status.st_dev == device_ && status.st_ino == inode_;
}

void LinuxJoystick::look_at_path_while_without_writer() {
    const auto now = clock_.now();
    if (now < next_path_check_) {
        return;
    }
    next_path_check_ = now + reopen_interval;
    if (!path_names_open_device()) {
        ::close(fd_);
        fd_ = -1;
        open_device();
        without_writer_ = fd_ >= 0 && is_fifo_;
    }
}

JoystickState LinuxJoystick::sample() {
    if (fd_ < 0 && clock_.now() >= next_open_attempt_) {
        open_device();
    }
    if (fd_ >= 0 && without_writer_) {
        look_at_path_while_without_writer();
    }
    if (!watched_and_quiet_ || wake_fd() < 0) {
        read_records();
    }
    watched_and_quiet_ = false;
    sampled_ = state_;
    return state_;
}

std::chrono::nanoseconds LinuxJoystick::unchanged_until() {
    // A flooded device is not watched, so nothing would say when it changes.
    if (state_ != sampled_ || flooded_) {
        return std::chrono::nanoseconds::min();
    }
    if (fd_ < 0) {
        return next_open_attempt_;
    }
    return without_writer_ ? next_path_check_ : std::chrono::nanoseconds::max();
}

void LinuxJoystick::read_records() {
    // Records are 8 bytes; a buffer of whole records keeps a read from splitting one
    // that the writer sent whole.
    std::array<char, 64 * std::lcm(JsEventDecoder::record_size, EvdevDecoder::record_size)> bytes{};
    const std::size_t record_size =
        event_queries_ ? EvdevDecoder::record_size : JsEventDecoder::record_size;
    std::size_t bytes_left = records_per_sample * record_size;
    bool reopened = false;
    flooded_ = false;
    drained_ = false;
    for (int read_count = 0; fd_ >= 0; ++read_count) {
        if (bytes_left == 0 || read_count == most_reads_per_sample) {
            flooded_ = true;
            break;
        }
        const std::size_t asked = std::min(bytes.size(), bytes_left);
        const ssize_t count = ::read(fd_, bytes.data(), asked);
        if (count > 0) {
            const auto length = static_cast<std::size_t>(count);
            if (event_queries_) {
                event_decoder_.feed(std::string_view(bytes.data(), length), state_,
                                    *event_queries_);
            } else {
                decoder_.feed(std::string_view(bytes.data(), length), state_);
            }
            bytes_left -= length;
            without_writer_ = false;
            // A FIFO or a device gives what it holds: one that gave less is drained, and
            // asking again would only be told EAGAIN. What comes in meanwhile, or a
            // writer that goes, wakes the clock's wait and is read next sample.
            if (length < asked && !is_regular_file_) {
                drained_ = true;
                break;
            }
            continue;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 && errno == EAGAIN) {
            drained_ = true;
            break;
        }
        if (count == 0 && is_fifo_ && !event_queries_) {
            // No writer at the moment, which is a stick pulled out: its buttons read up
            // and its axes keep their readings until a writer comes back. The path is
            // opened afresh at once: it may name a new FIFO by now (joypad quit and
            // started again), and a read end opened while no writer is there reports no
            // hang-up, so the clock goes on watching it and wakes for the next writer's
            // records instead of for the hang-up over and over.
            state_.buttons.fill(false);
            ::close(fd_);
            fd_ = -1;
            decoder_.drop_partial();
            open_device();
            without_writer_ = fd_ >= 0 && is_fifo_;
            next_path_check_ = clock_.now() + reopen_interval;
            if (reopened) {
                break;
            }
            reopened = true;
            continue;  // the new FIFO at the path may hold records already
        }
        unplugged();
    }
}

}  // namespace joydemo
