#include "joydemo/linux/device_opening.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/stick_fifo_locks.h"
#include "common/stick_file_rule.h"

namespace joydemo {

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

namespace {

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

namespace {

// What keeps the path of the user's own FIFO from being opened at all, or `none`: looked
// at before opening, so that a device or someone else's FIFO planted at the path is not
// even opened; checked again on the descriptor, which is what counts.
OpenProblem own_fifo_path_problem(const std::string& path) {
    struct stat link_status {};
    if (::lstat(path.c_str(), &link_status) != 0) {
        return problem_of_error(errno);
    }
    return own_fifo_problem(link_status);
}

// Why an open of `path` failed with `error`.
OpenProblem problem_of_failed_open(const std::string& path, OpenRule rule, int error) {
    if (error == ENXIO) {
        // A socket, or a device file whose device is not there (a stick unplugged).
        struct stat path_status {};
        const bool socket =
            ::stat(path.c_str(), &path_status) == 0 && S_ISSOCK(path_status.st_mode);
        return socket ? OpenProblem::not_a_joystick : OpenProblem::missing;
    }
    return rule == OpenRule::own_fifo && error == ELOOP ? OpenProblem::symbolic_link
                                                        : problem_of_error(error);
}

// What keeps the descriptor with `status`, opened from `path`, from being read as the
// stick, or `none`.
OpenProblem opened_problem(const std::string& path, OpenRule rule, int fd,
                           const struct stat& status, bool through_link, EventDeviceProbe& probe) {
    OpenProblem problem = rule == OpenRule::own_fifo ? own_fifo_problem(status)
                                                     : named_device_problem(status, through_link);
    // Whoever may write into such a file reaches only its driver, not the readers: what
    // they read is the driver's to say, as for a device node, and as for a device node its
    // owner must be the user or root (a file system another user serves says what they
    // want it to).
    if (problem != OpenProblem::none && rule == OpenRule::any_device && S_ISREG(status.st_mode) &&
        probe.event_device(path, fd) != nullptr) {
        problem = status.st_uid == ::getuid() || status.st_uid == 0 ? OpenProblem::none
                                                                    : OpenProblem::foreign_owner;
    }
    // Two readers of one FIFO would each take half of the records, and neither would see
    // every button let go.
    if (problem == OpenProblem::none && S_ISFIFO(status.st_mode) &&
        !suite::lock_stick_fifo_reader(fd)) {
        problem = suite::held_by_another(errno) ? OpenProblem::read_elsewhere : OpenProblem::other;
    }
    return problem;
}

}  // namespace

OpenedDevice open_joystick_device(const std::string& path, OpenRule rule, EventDeviceProbe& probe) {
    OpenedDevice opened;
    if (rule == OpenRule::own_fifo) {
        opened.problem = own_fifo_path_problem(path);
        if (opened.problem != OpenProblem::none) {
            return opened;
        }
    }
    // O_NOCTTY: a terminal named as the joystick must not become the controlling
    // terminal of a joydemo started without one, whose hang-up would then end it.
    const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    // A link is told apart on opening, not by looking at the path first, which could be
    // swapped in between; only a device is then opened through it.
    suite::UniqueFd owned(::open(path.c_str(), flags | O_NOFOLLOW));
    const bool through_link = !owned && errno == ELOOP && rule == OpenRule::any_device;
    if (through_link) {
        owned.reset(::open(path.c_str(), flags));
    }
    if (!owned) {
        opened.problem = problem_of_failed_open(path, rule, errno);
        return opened;
    }
    struct stat status {};
    if (::fstat(owned.get(), &status) != 0) {
        opened.problem = OpenProblem::other;
        return opened;
    }
    opened.problem = opened_problem(path, rule, owned.get(), status, through_link, probe);
    if (opened.problem != OpenProblem::none) {
        return opened;
    }
    opened.fd = std::move(owned);
    opened.type = status.st_mode & S_IFMT;
    opened.device = status.st_dev;
    opened.inode = status.st_ino;
    return opened;
}

bool path_names_file(const std::string& path, OpenRule rule, dev_t device, ino_t inode) {
    struct stat status {};
    const int result =
        rule == OpenRule::own_fifo ? ::lstat(path.c_str(), &status) : ::stat(path.c_str(), &status);
    return result == 0 && status.st_dev == device && status.st_ino == inode;
}

}  // namespace joydemo
