// joydemo's cost against two floors, side by side in one run: joydemo, floor_stick and
// floor_paced each on a pseudo-terminal of 80x25 (or `--size`) with a FIFO for a stick,
// all fed the same records at the same moments, and again with an event device for a
// stick (see below). floor_stick wakes for every record; floor_paced reads the stick once
// at each sample point while the figure moves, one wake-up and three system calls a
// move, which is as little as a figure loop can do. It prints, for each phase, what each
// program cost and joydemo's ratio to each floor:
//   - the calibration waiting for a button: wakeups a second (voluntary context switches
//     from /proc) and the share of a core;
//   - the figure standing still: the same;
//   - the stick held, the figure going to and fro: CPU per move, system calls per move
//     (through `perf stat` where it may count them) and bytes per move;
//   - the same with a record every sample, as a pad being moved sends them (at sample 0,
//     where a sample is as short as a pass, a record for each of joydemo's moves);
//   - the latency from a record in to the first byte out, the figure at rest before each
//     push, each push at a random moment so that it falls anywhere between two points of
//     the sample timeline (p50, p90 and p99): at sample 0 the program's own delay, at a
//     sample above 0 also the wait for the next point.
// The two moving cases take turns, `--runs` times each; every figure is given as the
// least, the median and the most of the runs. The machine is shared and noisy: read the
// ratios, not the times, and pin the bench to cores with taskset where it helps; `--pin`
// then gives each program of a group a CPU of that set to itself (the bench keeps the
// rest). With `--count-calls` each program runs under strace, which counts its system
// calls per move where perf may not (its CPU figures are then strace's, not the
// program's).
//
// The event-device case needs root: the bench takes a mount namespace of its own and
// serves the sticks there with the tests' FUSE filesystem (fake_input_fs), one node for
// each program, fed input_event records (the axes, then SYN_REPORT, in one write). A read
// through FUSE is a round trip through the filesystem's process, dearer than a kernel
// device's, so the event figures are for joydemo against the floor over the same served
// device, not for a real pad. Without root or FUSE the case is left out, saying why.
//
//   joydemo_bench [--joydemo PATH] [--floor PATH] [--paced-floor PATH] [--input-fs PATH]
//                 [--still-seconds N] [--calibration-seconds N] [--moves N] [--sample-us N]
//                 [--runs N] [--latency-events N] [--size COLUMNSxROWS] [--seed N]
//                 [--count-calls] [--fifo-only] [--no-evtest] [--pin]
//
// Where evtest is installed, it reads joydemo's event node beside joydemo, and the
// streamed case gives both programs' CPU per packet sent.
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <linux/input.h>
#include <linux/joystick.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/path_parts.h"
#include "common/unique_fd.h"
#include "tests/support/pseudo_terminal.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    std::string joydemo;
    std::string floor;
    std::string paced_floor;
    double still_seconds = 30;
    double calibration_seconds = 10;
    int moves = 5000;
    std::string sample_us = "1100";
    int runs = 3;
    int latency_events = 300;
    bool count_calls = false;
    std::string input_fs;
    bool fifo_only = false;
    // Each program of a group on a CPU of its own (--pin).
    bool pin = false;
    unsigned short columns = test_support::terminal_columns;
    unsigned short rows = test_support::terminal_rows;
    std::uint32_t seed = 1;
    // evtest beside joydemo on its event node, where evtest is installed.
    std::string evtest;
};

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "joydemo_bench: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

std::string beside_this_program(const char* argv0, const char* name) {
    return suite::beside(argv0, name);
}

// One program under test: its pseudo-terminal, its stick and what it wrote.
struct Subject {
    std::string name;
    pid_t pid = -1;
    suite::UniqueFd terminal;
    int stick = -1;
    // The stick is an event node: it takes input_event records, a packet at a time.
    bool event_device = false;
    std::uint64_t bytes = 0;
    // Every move draws the figure, "@", once.
    std::uint64_t figures_drawn = 0;
    // All of its output since the last text waited for was found, however large a frame:
    // a screen's text is looked for in it.
    std::string output;
    std::size_t searched = 0;  // how much of `output` holds no part of the text sought
    pid_t perf = -1;
    int perf_output = -1;
    // Where strace writes a line for each system call, with --count-calls.
    std::string calls_file;
    // When the last record went to its stick, and when its first byte out came after.
    Clock::time_point record_sent;
    bool awaiting_output = false;
    Clock::time_point first_output;
};

struct Usage {
    std::uint64_t cpu_ns = 0;
    std::uint64_t voluntary_switches = 0;
};

Usage usage_of(pid_t pid) {
    Usage usage;
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
    schedstat >> usage.cpu_ns;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
            usage.voluntary_switches = std::stoull(line.substr(line.find(':') + 1));
        }
    }
    return usage;
}

// Where a program reads its stick, and the descriptor the bench feeds it through.
struct StickPlace {
    std::string path;
    int feed = -1;
    bool event_device = false;
};

StickPlace fifo_stick(const std::string& path) {
    if (mkfifo(path.c_str(), 0600) != 0) {
        fail("mkfifo " + path);
    }
    // Read and write, so that opening never blocks and the FIFO never loses its writer.
    const int feed = open(path.c_str(), O_RDWR | O_CLOEXEC);
    // The stick at rest is there before the program starts, as a joystick's state is:
    // a program that looks before the bench's first record would otherwise find an empty
    // FIFO, no stick, and never show its calibration.
    const std::array<js_event, 4> at_rest{{{0, 0, JS_EVENT_AXIS | JS_EVENT_INIT, 0},
                                           {0, 0, JS_EVENT_AXIS | JS_EVENT_INIT, 1},
                                           {0, 0, JS_EVENT_BUTTON | JS_EVENT_INIT, 0},
                                           {0, 0, JS_EVENT_BUTTON | JS_EVENT_INIT, 1}}};
    if (feed < 0 ||
        write(feed, at_rest.data(), sizeof at_rest) != static_cast<ssize_t>(sizeof at_rest)) {
        fail("the stick at rest into " + path);
    }
    return StickPlace{path, feed, false};
}

// `spawn` started on a terminal of its own as `subject`'s process, or the bench ends.
void start_subject(Subject& subject, const test_support::TerminalSpawn& spawn) {
    try {
        test_support::ProgramOnTerminal started = test_support::start_on_terminal(spawn);
        subject.pid = started.pid;
        subject.terminal = std::move(started.controller);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "joydemo_bench: starting %s on a pseudo-terminal: %s\n",
                     subject.name.c_str(), error.what());
        std::exit(1);
    }
}

// The program on a terminal of its own, as from a terminal window, through strace with
// --count-calls.
Subject start(const std::string& name, const std::string& program, const StickPlace& stick,
              const Options& options, const std::string& calls_file) {
    if (stick.feed < 0) {
        fail("the stick for " + name);
    }
    test_support::TerminalSpawn spawn{
        .program = program,
        .env = {"JOYDEMO_DEVICE=" + stick.path, "JOYDEMO_SAMPLE_US=" + options.sample_us,
                "TERM=xterm", "LC_ALL=C.UTF-8"},
        .columns = options.columns,
        .rows = options.rows};
    if (!calls_file.empty()) {
        spawn.args = {"-f", "-qq", "-o", calls_file, program};
        spawn.program = "strace";
    }
    Subject subject;
    subject.name = name;
    subject.calls_file = calls_file;
    subject.stick = stick.feed;
    subject.event_device = stick.event_device;
    start_subject(subject, spawn);
    return subject;
}

// A program that reads another's event node, `node`, on a terminal of its own.
Subject start_reader(const std::string& name, const std::string& program, const std::string& node,
                     const Options& options) {
    Subject subject;
    subject.name = name;
    start_subject(subject, {.program = program,
                            .args = {node},
                            .env = {"LC_ALL=C.UTF-8"},
                            .columns = options.columns,
                            .rows = options.rows});
    return subject;
}

// With --pin, the CPUs for the programs of a group, one each, from the bench's own set,
// and the bench (with the filesystem and evtest it starts) moved to the rest: no two of
// the programs measured side by side then take turns on one core or evict each other's
// caches, nor does the bench that feeds them. Empty, saying why, where the set has no CPU
// to spare beyond one for each program.
std::vector<int> cpus_of_their_own(std::size_t programs, std::string& why_not) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
        why_not = std::string("sched_getaffinity: ") + std::strerror(errno);
        return {};
    }
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            cpus.push_back(cpu);
        }
    }
    if (cpus.size() < programs + 1) {
        why_not = std::to_string(cpus.size()) + " CPUs, " + std::to_string(programs + 1) +
                  " needed (taskset -c to give more)";
        return {};
    }
    cpu_set_t rest;
    CPU_ZERO(&rest);
    for (std::size_t index = programs; index < cpus.size(); ++index) {
        CPU_SET(cpus[index], &rest);
    }
    if (sched_setaffinity(0, sizeof rest, &rest) != 0) {
        why_not = std::string("sched_setaffinity: ") + std::strerror(errno);
        return {};
    }
    cpus.resize(programs);
    return cpus;
}

void pin(const Subject& subject, int cpu) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    if (sched_setaffinity(subject.pid, sizeof one, &one) != 0) {
        fail("pinning " + subject.name);
    }
}

// Another build of joydemo in a floor's place (--floor) is named as what it is.
std::string shown_name(const std::string& name, const std::string& program) {
    return name != "joydemo" && suite::base_name(program) == "joydemo" ? "joydemo@" + name : name;
}

// The program's path on PATH, or empty.
std::string on_path(const char* program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path == nullptr ? "/usr/bin:/bin" : path);
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string candidate = folder + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

class Bench {
  public:
    explicit Bench(std::vector<Subject*> subjects) : subjects_(std::move(subjects)) {}

    // A program whose output is taken as the others' but who is sent no records of its
    // own: it reads another's stick (evtest beside joydemo on its node).
    void listen_to(Subject& listener) { listeners_.push_back(&listener); }
    // Packets sent to the sticks so far, each to every stick.
    std::uint64_t packets_sent() const { return packets_sent_; }

    // Takes every program's output for `duration`, or until `done` holds.
    void pump(
        std::chrono::duration<double> duration,
        const std::function<bool()>& done = [] { return false; }) {
        const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(duration);
        while (!done()) {
            const auto now = Clock::now();
            if (now >= end) {
                return;
            }
            std::vector<Subject*> all = subjects_;
            all.insert(all.end(), listeners_.begin(), listeners_.end());
            std::vector<pollfd> watched;
            watched.reserve(all.size());
            for (Subject* subject : all) {
                watched.push_back(pollfd{subject->terminal.get(), POLLIN, 0});
            }
            const auto left = std::min<std::int64_t>(
                std::chrono::duration_cast<std::chrono::nanoseconds>(end - now).count(),
                100'000'000);
            const timespec timeout{0, static_cast<long>(left)};
            const int ready = ppoll(watched.data(), watched.size(), &timeout, nullptr);
            if (ready <= 0) {
                continue;
            }
            const auto woke = Clock::now();
            for (std::size_t index = 0; index < watched.size(); ++index) {
                if ((watched[index].revents & POLLIN) == 0) {
                    continue;
                }
                std::array<char, 65536> bytes{};
                const ssize_t count = read(watched[index].fd, bytes.data(), bytes.size());
                if (count > 0) {
                    Subject& subject = *all[index];
                    if (subject.awaiting_output) {
                        subject.awaiting_output = false;
                        subject.first_output = woke;
                    }
                    subject.bytes += static_cast<std::uint64_t>(count);
                    subject.figures_drawn += static_cast<std::uint64_t>(
                        std::count(bytes.data(), bytes.data() + count, '@'));
                    subject.output.append(bytes.data(), static_cast<std::size_t>(count));
                }
            }
        }
    }

    // The same record to every program's stick, in turn from the last one with
    // `last_first`, so that neither program always gets its record first.
    void send(std::uint8_t type, std::uint8_t number, std::int16_t value, bool last_first = false) {
        send_packet({js_event{0, value, type, number}}, last_first);
    }
    void stick(std::int16_t x, std::int16_t y) {
        send_packet({js_event{0, x, JS_EVENT_AXIS, 0}, js_event{0, y, JS_EVENT_AXIS, 1}});
    }
    // Records that change the stick at one moment: to a FIFO one write per record; to an
    // event node in one write ended by SYN_REPORT, as a device reports a change.
    // Each program's `record_sent` is stamped just before its own write, so that its
    // latency does not count the writes to the programs served before it.
    void send_packet(std::initializer_list<js_event> records, bool last_first = false) {
        ++packets_sent_;
        std::vector<Subject*> order = subjects_;
        if (last_first) {
            std::reverse(order.begin(), order.end());
        }
        for (Subject* subject : order) {
            subject->record_sent = Clock::now();
            if (subject->event_device) {
                send_input_events(*subject, records);
                continue;
            }
            for (js_event event : records) {
                event.time = static_cast<std::uint32_t>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(
                        Clock::now().time_since_epoch())
                        .count());
                if (write(subject->stick, &event, sizeof event) != sizeof event) {
                    fail("write to " + subject->name + "'s stick");
                }
            }
        }
    }
    void press_and_release() {
        send(JS_EVENT_BUTTON, 0, 1);
        pump(std::chrono::milliseconds{250});
        send(JS_EVENT_BUTTON, 0, 0);
        pump(std::chrono::milliseconds{250});
    }

  private:
    // Axis n as the absolute axis of code n (ABS_X, ABS_Y), button n as BTN_TRIGGER + n.
    static void send_input_events(const Subject& subject, std::initializer_list<js_event> records) {
        std::vector<input_event> events;
        for (const js_event& record : records) {
            input_event event{};
            const bool axis = (record.type & JS_EVENT_AXIS) != 0;
            event.type = axis ? EV_ABS : EV_KEY;
            event.code =
                static_cast<std::uint16_t>(axis ? record.number : BTN_TRIGGER + record.number);
            event.value = record.value;
            events.push_back(event);
        }
        events.push_back(input_event{.time = {}, .type = EV_SYN, .code = SYN_REPORT, .value = 0});
        const auto size = static_cast<ssize_t>(events.size() * sizeof(input_event));
        if (write(subject.stick, events.data(), static_cast<std::size_t>(size)) != size) {
            fail("write to " + subject.name + "'s event node");
        }
    }

    std::vector<Subject*> subjects_;
    std::vector<Subject*> listeners_;
    std::uint64_t packets_sent_ = 0;
};

// The event nodes, served by fake_input_fs in a mount namespace of the bench's own, so
// that nothing stays mounted however the bench ends: the namespace goes with its last
// process, and the filesystem ends with the bench.
class EventNodes {
  public:
    // Empty when the nodes are up, else why they cannot be.
    std::string start(const std::string& input_fs, const std::string& directory) {
        if (geteuid() != 0) {
            return "it needs root (a mount namespace and a FUSE mount)";
        }
        if (access("/dev/fuse", R_OK | W_OK) != 0) {
            return "no /dev/fuse";
        }
        if (access(input_fs.c_str(), X_OK) != 0) {
            return input_fs + " was not built (libfuse3 is missing; tools/setup installs it)";
        }
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            return std::string("no mount namespace of its own: ") + std::strerror(errno);
        }
        descriptions_ = directory + "/input-devices";
        mount_point_ = directory + "/input";
        if (mkdir(descriptions_.c_str(), 0700) != 0 || mkdir(mount_point_.c_str(), 0755) != 0) {
            fail("mkdir in " + directory);
        }
        std::array<int, 2> ready{};
        if (pipe2(ready.data(), O_CLOEXEC) != 0) {
            fail("pipe");
        }
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ < 0) {
            fail("fork");
        }
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) {
                _exit(1);
            }
            dup2(ready[1], 1);
            execl(input_fs.c_str(), input_fs.c_str(), descriptions_.c_str(), mount_point_.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        std::string said;
        pollfd watched{ready[0], POLLIN, 0};
        std::array<char, 64> bytes{};
        while (said.find('\n') == std::string::npos && poll(&watched, 1, 20'000) > 0) {
            const ssize_t count = read(ready[0], bytes.data(), bytes.size());
            if (count <= 0) {
                break;
            }
            said.append(bytes.data(), static_cast<std::size_t>(count));
        }
        close(ready[0]);
        return said == "ready\n" ? std::string{} : input_fs + " did not come up";
    }

    // A stick plugged in as `name`: two axes of +-32767, no dead zone, and the trigger and
    // thumb buttons, so that joydemo reads it as a js device of the same values.
    StickPlace plug(const std::string& name) {
        std::ofstream(descriptions_ + "/" + name + ".device")
            << "name joydemo_bench stick\nid 0x3 0x1 0x1 0x1\nkey " << BTN_TRIGGER << ' '
            << BTN_THUMB << "\nabs " << ABS_X << " -32767 32767 0 0 0 0\nabs " << ABS_Y
            << " -32767 32767 0 0 0 0\n";
        const std::string path = mount_point_ + "/" + name;
        // The filesystem serves its nodes writable by their owner alone: a stick that
        // others may write to is not taken.
        if (mknod(path.c_str(), S_IFREG | 0640, 0) != 0) {
            fail("plugging in " + path);
        }
        const int feed = open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (feed < 0) {
            fail("open " + path);
        }
        return StickPlace{path, feed, true};
    }

    std::string path_of(const std::string& name) const { return mount_point_ + "/" + name; }

    // Ends the filesystem (SIGTERM unmounts), once the programs reading it have ended.
    void stop() {
        if (pid_ <= 0) {
            return;
        }
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        for (const char* name : {"event0", "event1", "event2"}) {
            unlink((descriptions_ + "/" + name + ".device").c_str());
        }
        rmdir(descriptions_.c_str());
        rmdir(mount_point_.c_str());
    }

  private:
    std::string descriptions_;
    std::string mount_point_;
    pid_t pid_ = -1;
};

// Whether `text` has come since the last text found, looking only at what came since the
// last look; once found, what came up to it is let go.
bool shows(Subject& subject, const std::string& text) {
    const std::size_t from = subject.searched;
    const std::size_t found = subject.output.find(text, from);
    if (found == std::string::npos) {
        subject.searched = subject.output.size() < text.size()
                               ? 0
                               : std::max(from, subject.output.size() - text.size() + 1);
        return false;
    }
    subject.output.erase(0, found + text.size());
    subject.searched = 0;
    return true;
}

void wait_for(Bench& bench, Subject& subject, const std::string& text) {
    bool found = shows(subject, text);
    bench.pump(std::chrono::seconds{20}, [&] { return found || (found = shows(subject, text)); });
    if (!found) {
        std::fprintf(stderr, "joydemo_bench: %s never showed \"%s\"\n", subject.name.c_str(),
                     text.c_str());
        std::exit(1);
    }
}

// `perf stat` counting the system calls of `subject` from now on, where perf may.
void start_counting_system_calls(Subject& subject) {
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) {
        return;
    }
    subject.perf = fork();
    if (subject.perf == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null < 0 || dup2(pipe_ends[1], 2) < 0 || dup2(null, 1) < 0) {
            _exit(127);
        }
        const std::string pid = std::to_string(subject.pid);
        execlp("perf", "perf", "stat", "-x", ",", "-e", "raw_syscalls:sys_enter", "-p", pid.c_str(),
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipe_ends[1]);
    subject.perf_output = pipe_ends[0];
}

// The count since `start_counting_system_calls`, or -1 where perf could not count.
double stop_counting_system_calls(Subject& subject) {
    if (subject.perf <= 0) {
        return -1;
    }
    kill(subject.perf, SIGINT);
    std::string text;
    std::array<char, 4096> bytes{};
    for (ssize_t count; (count = read(subject.perf_output, bytes.data(), bytes.size())) > 0;) {
        text.append(bytes.data(), static_cast<std::size_t>(count));
    }
    close(subject.perf_output);
    int status = 0;
    waitpid(subject.perf, &status, 0);
    const auto line = text.find("raw_syscalls:sys_enter");
    if (line == std::string::npos) {
        return -1;
    }
    const auto start = text.rfind('\n', line);
    const std::string field = text.substr(start == std::string::npos ? 0 : start + 1);
    char* end = nullptr;
    const double value = std::strtod(field.c_str(), &end);
    return end == field.c_str() ? -1 : value;
}

// The system calls strace has noted so far, one a line.
double calls_noted(const Subject& subject) {
    std::ifstream file(subject.calls_file);
    std::string line;
    double lines = 0;
    while (std::getline(file, line)) {
        lines += 1;
    }
    return lines;
}

std::string ratio(double value, double floor) {
    if (floor <= 0) {
        return value <= 0 ? "1.00 (both 0)" : "- (floor 0)";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value / floor);
    return text;
}

const char* verdict(bool met) {
    return met ? "met" : "NOT MET";
}

// What one program's moving case of one run cost, per move.
struct MoveCost {
    double cpu_us = 0;
    double calls = -1;
    double bytes = 0;
    double moves = 0;
};

// The least, the median and the most of `values`.
std::string spread(std::vector<double> values, const char* format) {
    std::sort(values.begin(), values.end());
    const auto one = [&](double value) {
        char text[32];
        std::snprintf(text, sizeof text, format, value);
        return std::string(text);
    };
    const double median = values.size() % 2 == 1
                              ? values[values.size() / 2]
                              : (values[values.size() / 2 - 1] + values[values.size() / 2]) / 2;
    return one(values.front()) + " / " + one(median) + " / " + one(values.back());
}

double median_of(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.size() % 2 == 1 ? values[values.size() / 2]
                                  : (values[values.size() / 2 - 1] + values[values.size() / 2]) / 2;
}

// joydemo and the floors on one kind of stick, fed alike, with what their runs cost:
// `programs` holds joydemo first, then floor_stick, then floor_paced.
struct Group {
    Group(std::string group_title, std::vector<Subject> subjects)
        : title(std::move(group_title)), programs(std::move(subjects)), bench(pointers(programs)) {}
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;

    Subject& joydemo() { return programs.front(); }

    std::string title;
    std::vector<Subject> programs;
    Bench bench;
    // For each run, what each program cost, in the order of `programs`.
    std::vector<std::vector<MoveCost>> held;
    std::vector<std::vector<MoveCost>> streamed;
    // evtest on joydemo's node, where it runs, and for each streamed run its CPU and
    // joydemo's per packet sent, in microseconds.
    std::unique_ptr<Subject> evtest;
    std::vector<double> evtest_per_packet;
    std::vector<double> joydemo_per_packet;
    int direction = 1;
    int leg = 55;  // from column 20 to 75 first

  private:
    static std::vector<Subject*> pointers(std::vector<Subject>& subjects) {
        std::vector<Subject*> all;
        all.reserve(subjects.size());
        for (Subject& subject : subjects) {
            all.push_back(&subject);
        }
        return all;
    }
};

// The stick held right, then left, and so on: legs of 60 moves between columns 15 and
// 75, so that every move is one across with two-digit positions. With `stream`, a record
// of the pushed axis goes to every stick each sample period (at sample 0 each time
// joydemo has moved), its value a step different each time, as a pad in a hand sends them.
std::vector<MoveCost> moving_case(Group& group, const Options& options, bool stream) {
    Bench& bench = group.bench;
    std::vector<Subject>& programs = group.programs;
    const bool perf_counts = !options.count_calls;
    if (perf_counts) {
        for (Subject& subject : programs) {
            start_counting_system_calls(subject);
        }
        bench.pump(std::chrono::milliseconds{300});  // perf attaches
    }
    struct Start {
        double calls = 0;
        Usage usage;
        std::uint64_t bytes = 0;
        std::uint64_t figures = 0;
    };
    std::vector<Start> starts;
    starts.reserve(programs.size());
    for (const Subject& subject : programs) {
        starts.push_back(Start{options.count_calls ? calls_noted(subject) : 0,
                               usage_of(subject.pid), subject.bytes, subject.figures_drawn});
    }
    const auto moves_of = [&](std::size_t index) {
        return static_cast<double>(programs[index].figures_drawn - starts[index].figures);
    };
    const std::uint64_t packets_start = bench.packets_sent();
    const Usage evtest_start = group.evtest ? usage_of(group.evtest->pid) : Usage{};
    const int sample_us = std::stoi(options.sample_us);
    double leg_start = 0;
    int step = 0;
    while (moves_of(0) < options.moves) {
        const auto push = static_cast<std::int16_t>(group.direction * 32767);
        bench.stick(push, 0);
        const auto leg_done = [&] { return moves_of(0) >= leg_start + group.leg; };
        if (stream) {
            const auto leg_end = Clock::now() + std::chrono::seconds{10};
            while (!leg_done() && Clock::now() < leg_end) {
                if (sample_us > 0) {
                    bench.pump(std::chrono::microseconds{sample_us}, leg_done);
                } else {
                    const double moved = moves_of(0);
                    bench.pump(std::chrono::seconds{1}, [&] { return moves_of(0) > moved; });
                }
                step = (step + 1) % 64;
                bench.send(JS_EVENT_AXIS, 0,
                           static_cast<std::int16_t>(push - group.direction * step));
            }
        } else {
            bench.pump(std::chrono::seconds{10}, leg_done);
        }
        leg_start = moves_of(0);
        group.direction = -group.direction;
        group.leg = 60;
    }
    bench.stick(0, 0);
    bench.pump(std::chrono::milliseconds{200});
    std::vector<MoveCost> costs;
    costs.reserve(programs.size());
    for (std::size_t index = 0; index < programs.size(); ++index) {
        Subject& subject = programs[index];
        MoveCost cost;
        cost.calls = perf_counts ? stop_counting_system_calls(subject)
                                 : calls_noted(subject) - starts[index].calls;
        const Usage end = usage_of(subject.pid);
        cost.moves = moves_of(index);
        cost.cpu_us =
            static_cast<double>(end.cpu_ns - starts[index].usage.cpu_ns) / 1e3 / cost.moves;
        if (cost.calls >= 0) {
            cost.calls /= cost.moves;
        }
        cost.bytes = static_cast<double>(subject.bytes - starts[index].bytes) / cost.moves;
        costs.push_back(cost);
    }
    if (group.evtest && stream) {
        const auto packets = static_cast<double>(bench.packets_sent() - packets_start);
        const Usage evtest_end = usage_of(group.evtest->pid);
        group.evtest_per_packet.push_back(
            static_cast<double>(evtest_end.cpu_ns - evtest_start.cpu_ns) / 1e3 / packets);
        group.joydemo_per_packet.push_back(costs[0].cpu_us * costs[0].moves / packets);
    }
    return costs;
}

void report(const Group& group, const char* title, const std::vector<std::vector<MoveCost>>& runs,
            const Options& options, double goal) {
    const auto of = [&](std::size_t program, double MoveCost::*field) {
        std::vector<double> values;
        values.reserve(runs.size());
        for (const std::vector<MoveCost>& run : runs) {
            values.push_back(run[program].*field);
        }
        return values;
    };
    const auto ratios_to = [&](std::size_t floor) {
        std::vector<double> ratios;
        ratios.reserve(runs.size());
        for (const std::vector<MoveCost>& run : runs) {
            ratios.push_back(run[0].cpu_us / run[floor].cpu_us);
        }
        return ratios;
    };
    bool calls_counted = true;
    for (const std::vector<MoveCost>& run : runs) {
        for (const MoveCost& cost : run) {
            calls_counted = calls_counted && cost.calls >= 0;
        }
    }
    std::printf("%s: %s, %zu runs of %.0f moves (least / median / most):\n", group.title.c_str(),
                title, runs.size(), median_of(of(0, &MoveCost::moves)));
    if (options.count_calls) {
        std::printf("  (under strace: its CPU figures are strace's)\n");
    }
    std::printf("  %-12s CPU per move %s us", group.programs[0].name.c_str(),
                spread(of(0, &MoveCost::cpu_us), "%.2f").c_str());
    if (calls_counted) {
        std::printf("   system calls/move %s", spread(of(0, &MoveCost::calls), "%.2f").c_str());
    }
    std::printf("   bytes/move %s\n", spread(of(0, &MoveCost::bytes), "%.2f").c_str());
    for (std::size_t floor = 1; floor < group.programs.size(); ++floor) {
        std::printf("  %-12s CPU per move %s us", group.programs[floor].name.c_str(),
                    spread(of(floor, &MoveCost::cpu_us), "%.2f").c_str());
        if (calls_counted) {
            std::printf("   system calls/move %s",
                        spread(of(floor, &MoveCost::calls), "%.2f").c_str());
        }
        std::printf("   bytes/move %s\n", spread(of(floor, &MoveCost::bytes), "%.2f").c_str());
        const std::vector<double> ratios = ratios_to(floor);
        std::printf("    joydemo's CPU per move to this floor's  %s",
                    spread(ratios, "%.2f").c_str());
        // The goal is set against floor_stick, the floor the figures have always had, and
        // means nothing against another build of joydemo in its place.
        if (group.programs[floor].name == "floor_stick") {
            std::printf("   goal median <= %.1f: %s", goal, verdict(median_of(ratios) <= goal));
        }
        std::printf("\n");
    }
    if (!calls_counted) {
        std::printf("  system calls/move  not counted (perf stat could not; try --count-calls)\n");
    }
    if (&runs == &group.streamed && !group.evtest_per_packet.empty()) {
        std::vector<double> ratios;
        ratios.reserve(group.evtest_per_packet.size());
        for (std::size_t run = 0; run < group.evtest_per_packet.size(); ++run) {
            ratios.push_back(group.joydemo_per_packet[run] / group.evtest_per_packet[run]);
        }
        std::printf(
            "  CPU per packet, us: joydemo %s   evtest on joydemo's node %s   "
            "joydemo to evtest %s\n",
            spread(group.joydemo_per_packet, "%.2f").c_str(),
            spread(group.evtest_per_packet, "%.2f").c_str(), spread(ratios, "%.2f").c_str());
    }
    std::printf("\n");
}

// The latency of a push from rest, record in to first byte out, for each program, in
// microseconds. Every figure starts at the right edge and is pushed left and right in
// turn, the stick centred again once all answered; a push that one of them cannot follow
// (its figure at an edge) is not counted, and all go back to the right edge. Between
// pushes a random pause, at least long enough for a move under way to come out, and
// spread over more than a sample period, so that a push falls anywhere on the timeline.
std::vector<std::vector<double>> latency_case(Group& group, const Options& options) {
    Bench& bench = group.bench;
    std::vector<Subject>& programs = group.programs;
    const int events = options.latency_events;
    const auto to_right_edge = [&] {
        bench.stick(32767, 0);
        bench.pump(std::chrono::milliseconds{250});
        bench.stick(0, 0);
        bench.pump(std::chrono::milliseconds{50});
    };
    const auto answered = [&] {
        return std::none_of(programs.begin(), programs.end(),
                            [](const Subject& subject) { return subject.awaiting_output; });
    };
    const auto micros = [](const Subject& subject) {
        return std::chrono::duration<double, std::micro>(subject.first_output - subject.record_sent)
            .count();
    };
    std::mt19937 random(options.seed);
    const int spread_us = std::max(20'000, 2 * std::stoi(options.sample_us));
    std::uniform_int_distribution<int> pause_us(20'000, 20'000 + spread_us);
    std::vector<std::vector<double>> latencies(programs.size());
    to_right_edge();
    int direction = -1;
    for (int push = 0; std::cmp_less(latencies[0].size(), events) && push < 4 * events; ++push) {
        for (Subject& subject : programs) {
            subject.awaiting_output = true;
        }
        bench.send(JS_EVENT_AXIS, 0, static_cast<std::int16_t>(direction * 32767), push % 2 == 1);
        bench.pump(std::chrono::milliseconds{200}, answered);
        const bool all_answered = answered();
        if (all_answered) {
            for (std::size_t index = 0; index < programs.size(); ++index) {
                latencies[index].push_back(micros(programs[index]));
            }
        }
        // Stamps each record_sent anew: the latencies are read above.
        bench.send(JS_EVENT_AXIS, 0, 0);
        if (all_answered) {
            direction = -direction;
        } else {
            for (Subject& subject : programs) {
                subject.awaiting_output = false;
            }
            to_right_edge();
            direction = -1;
        }
        bench.pump(std::chrono::microseconds{pause_us(random)});
    }
    return latencies;
}

// The value below which `share` of `values` lie.
double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1));
    return values[index];
}

void report_latency(const Group& group, const std::vector<std::vector<double>>& latencies,
                    const Options& options) {
    if (latencies[0].empty()) {
        std::printf("%s: latency, record in to first byte out: no push was answered\n\n",
                    group.title.c_str());
        return;
    }
    std::printf(
        "%s: latency, record in to first byte out, %zu pushes from rest at random "
        "moments (us):\n",
        group.title.c_str(), latencies[0].size());
    for (std::size_t index = 0; index < latencies.size(); ++index) {
        const std::vector<double>& values = latencies[index];
        std::printf("  %-12s least %.0f   p50 %.0f   p90 %.0f   p99 %.0f   most %.0f\n",
                    group.programs[index].name.c_str(), percentile(values, 0),
                    percentile(values, 0.5), percentile(values, 0.9), percentile(values, 0.99),
                    percentile(values, 1));
    }
    for (std::size_t floor = 1; floor < latencies.size(); ++floor) {
        const double ratio_p50 = percentile(latencies[0], 0.5) / percentile(latencies[floor], 0.5);
        const double ratio_p99 =
            percentile(latencies[0], 0.99) / percentile(latencies[floor], 0.99);
        std::printf("  to %-12s p50 %.2f   p99 %.2f", group.programs[floor].name.c_str(), ratio_p50,
                    ratio_p99);
        if (group.programs[floor].name == "floor_stick" && options.sample_us == "0") {
            std::printf("   goal p50 <= 1.1: %s", verdict(ratio_p50 <= 1.1));
        }
        std::printf("\n");
    }
    if (options.sample_us != "0") {
        std::printf("  (above the floor: the wait for the sample timeline's next point)\n");
    }
    std::printf("\n");
}

struct PhaseCost {
    double seconds = 0;
    Usage used;
};

// What each program cost while the bench only takes their output for `seconds`.
std::vector<PhaseCost> measure(Group& group, double seconds) {
    std::vector<Usage> before;
    before.reserve(group.programs.size());
    for (const Subject& subject : group.programs) {
        before.push_back(usage_of(subject.pid));
    }
    const auto start = Clock::now();
    group.bench.pump(std::chrono::duration<double>(seconds));
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<PhaseCost> costs;
    costs.reserve(group.programs.size());
    for (std::size_t index = 0; index < group.programs.size(); ++index) {
        const Usage after = usage_of(group.programs[index].pid);
        costs.push_back(
            PhaseCost{took, Usage{after.cpu_ns - before[index].cpu_ns,
                                  after.voluntary_switches - before[index].voluntary_switches}});
    }
    return costs;
}

// The calibration waiting for a button, then the figure standing still, each measured
// for its time; the figure loop is left running for the moving cases.
void calibrate_and_stand_still(Group& group, const Options& options) {
    Bench& bench = group.bench;
    Subject& joydemo = group.joydemo();
    // Centred stick, buttons up: joydemo finds a joystick and shows the calibration.
    bench.stick(0, 0);
    bench.send(JS_EVENT_BUTTON, 0, 0);
    wait_for(bench, joydemo, "Joystick-Kalibration");
    bench.pump(std::chrono::milliseconds{500});

    std::printf("%s stick:\n", group.title.c_str());
    const PhaseCost calibration = measure(group, options.calibration_seconds).front();
    const double calibration_wakeups =
        static_cast<double>(calibration.used.voluntary_switches) / calibration.seconds;
    std::printf("calibration waiting for a button, %.0f s:\n", calibration.seconds);
    std::printf("  joydemo %.2f wakeups/s, %.4f%% of a core   goal <= 1 wakeup/s: %s\n\n",
                calibration_wakeups,
                100.0 * static_cast<double>(calibration.used.cpu_ns) / 1e9 / calibration.seconds,
                verdict(calibration_wakeups <= 1.0));

    bench.stick(-32767, -32767);
    bench.pump(std::chrono::milliseconds{100});
    bench.press_and_release();
    bench.stick(32767, 32767);
    bench.pump(std::chrono::milliseconds{100});
    bench.press_and_release();
    bench.stick(0, 0);
    bench.pump(std::chrono::milliseconds{100});
    bench.press_and_release();
    wait_for(bench, joydemo, "Joystickschalter");
    bench.pump(std::chrono::seconds{1});

    // Every program at rest, side by side.
    const std::vector<PhaseCost> still = measure(group, options.still_seconds);
    const auto per_second = [](const PhaseCost& cost) {
        return static_cast<double>(cost.used.voluntary_switches) / cost.seconds;
    };
    const auto core_share = [](const PhaseCost& cost) {
        return 100.0 * static_cast<double>(cost.used.cpu_ns) / 1e9 / cost.seconds;
    };
    std::printf("figure standing still, %.0f s:\n", still[0].seconds);
    for (std::size_t index = 0; index < still.size(); ++index) {
        std::printf("  %-12s %.2f wakeups/s, %.4f%% of a core\n",
                    group.programs[index].name.c_str(), per_second(still[index]),
                    core_share(still[index]));
    }
    std::printf(
        "  to floor     %s wakeups, %s CPU   goal <= 1 wakeup/s: %s, <= 0.05%% of a core: %s\n\n",
        ratio(per_second(still[0]), per_second(still[1])).c_str(),
        ratio(core_share(still[0]), core_share(still[1])).c_str(),
        verdict(per_second(still[0]) <= 1.0), verdict(core_share(still[0]) <= 0.05));
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    options.joydemo = beside_this_program(argv[0], "joydemo");
    options.floor = beside_this_program(argv[0], "floor_stick");
    options.paced_floor = beside_this_program(argv[0], "floor_paced");
    options.input_fs = beside_this_program(argv[0], "fake_input_fs");
    for (int index = 1; index < argc; index += 2) {
        const std::string option = argv[index];
        // The options without a value take one place, not two.
        bool flag = true;
        if (option == "--count-calls") {
            options.count_calls = true;
        } else if (option == "--fifo-only") {
            options.fifo_only = true;
        } else if (option == "--no-evtest") {
            options.evtest = "-";
        } else if (option == "--pin") {
            options.pin = true;
        } else {
            flag = false;
        }
        if (flag) {
            --index;
            continue;
        }
        if (index + 1 == argc) {
            std::fprintf(stderr, "joydemo_bench: %s needs a value\n", option.c_str());
            return 2;
        }
        const std::string value = argv[index + 1];
        if (option == "--joydemo") {
            options.joydemo = value;
        } else if (option == "--floor") {
            options.floor = value;
        } else if (option == "--paced-floor") {
            options.paced_floor = value;
        } else if (option == "--input-fs") {
            options.input_fs = value;
        } else if (option == "--still-seconds") {
            options.still_seconds = std::stod(value);
        } else if (option == "--calibration-seconds") {
            options.calibration_seconds = std::stod(value);
        } else if (option == "--moves") {
            options.moves = std::stoi(value);
        } else if (option == "--sample-us") {
            options.sample_us = std::to_string(std::max(0, std::stoi(value)));
        } else if (option == "--latency-events") {
            options.latency_events = std::max(0, std::stoi(value));
        } else if (option == "--runs") {
            options.runs = std::max(1, std::stoi(value));
        } else if (option == "--seed") {
            options.seed = static_cast<std::uint32_t>(std::stoul(value));
        } else if (option == "--size") {
            const auto by = value.find('x');
            const int columns = std::stoi(value.substr(0, by));
            const int rows = by == std::string::npos ? 0 : std::stoi(value.substr(by + 1));
            if (columns < 80 || rows < 25 || columns > 30000 || rows > 30000) {
                std::fprintf(stderr, "joydemo_bench: --size wants COLUMNSxROWS of 80x25 or more\n");
                return 2;
            }
            options.columns = static_cast<unsigned short>(columns);
            options.rows = static_cast<unsigned short>(rows);
        } else {
            std::fprintf(stderr, "joydemo_bench: unknown option %s\n", option.c_str());
            return 2;
        }
    }
    std::signal(SIGPIPE, SIG_IGN);

    char directory_template[] = "/tmp/joydemo_bench.XXXXXX";
    const char* directory = mkdtemp(directory_template);
    if (directory == nullptr) {
        fail("mkdtemp");
    }
    // The programs of a group in their order: joydemo, then the two floors.
    const std::array<std::pair<const char*, const std::string*>, 3> programs{
        {{"joydemo", &options.joydemo},
         {"floor_stick", &options.floor},
         {"floor_paced", &options.paced_floor}}};
    std::string not_pinned = "--pin not given";
    const std::vector<int> program_cpus =
        options.pin ? cpus_of_their_own(programs.size(), not_pinned) : std::vector<int>{};
    // Run `run` puts program i on the CPU i + run places on: a CPU that is busier for the
    // while (a shared host's other work) then falls on every program in turn, not on one.
    const auto pin_group = [&program_cpus](const std::vector<Subject>& subjects, int run) {
        for (std::size_t index = 0; index < subjects.size() && !program_cpus.empty(); ++index) {
            pin(subjects[index],
                program_cpus[(index + static_cast<std::size_t>(run)) % program_cpus.size()]);
        }
    };
    EventNodes event_nodes;
    const std::string event_nodes_missing =
        options.fifo_only ? "--fifo-only" : event_nodes.start(options.input_fs, directory);
    const auto calls_file = [&](const std::string& name) {
        return options.count_calls ? std::string(directory) + "/" + name + ".calls" : std::string{};
    };
    std::vector<std::unique_ptr<Group>> groups;
    {
        std::vector<Subject> subjects;
        subjects.reserve(programs.size());
        for (const auto& [name, path] : programs) {
            subjects.push_back(start(name, *path,
                                     fifo_stick(std::string(directory) + "/" + name + "_stick"),
                                     options, calls_file(name)));
            subjects.back().name = shown_name(name, *path);
        }
        pin_group(subjects, 0);
        groups.push_back(std::make_unique<Group>("FIFO", std::move(subjects)));
    }
    if (event_nodes_missing.empty()) {
        std::vector<Subject> subjects;
        subjects.reserve(programs.size());
        int node = 0;
        for (const auto& [name, path] : programs) {
            subjects.push_back(start(name, *path,
                                     event_nodes.plug("event" + std::to_string(node++)), options,
                                     calls_file(std::string(name) + "_event")));
            subjects.back().name = shown_name(name, *path);
        }
        pin_group(subjects, 0);
        const std::string joydemo_node = event_nodes.path_of("event0");
        groups.push_back(
            std::make_unique<Group>("event device (served through FUSE)", std::move(subjects)));
        if (options.evtest.empty()) {
            options.evtest = on_path("evtest");
        }
        if (!options.evtest.empty() && options.evtest != "-") {
            Group& group = *groups.back();
            group.evtest = std::make_unique<Subject>(
                start_reader("evtest", options.evtest, joydemo_node, options));
            group.bench.listen_to(*group.evtest);
        }
    }

    std::printf("joydemo against the floors, each on a %ux%u pseudo-terminal, sample %s us\n",
                options.columns, options.rows, options.sample_us.c_str());
    if (program_cpus.empty()) {
        std::printf("programs not pinned: %s\n", not_pinned.c_str());
    } else {
        std::printf(
            "programs pinned to CPUs %d, %d and %d, one each, a place further each run; the "
            "bench to the rest\n",
            program_cpus[0], program_cpus[1], program_cpus[2]);
    }
    if (!event_nodes_missing.empty()) {
        std::printf("event-device case left out: %s\n", event_nodes_missing.c_str());
    } else if (options.evtest.empty()) {
        std::printf(
            "evtest beside joydemo left out: evtest is not installed (apt-get install "
            "evtest)\n");
    }
    std::printf("\n");
    for (const auto& group : groups) {
        calibrate_and_stand_still(*group, options);
    }
    // The moving cases of every stick take turns, so that a noisy moment of the machine
    // falls on no one case alone.
    for (int run = 0; run < options.runs; ++run) {
        for (const auto& group : groups) {
            pin_group(group->programs, run);
            group->held.push_back(moving_case(*group, options, false));
            group->streamed.push_back(moving_case(*group, options, true));
        }
    }
    for (const auto& group : groups) {
        report(*group, "stick held", group->held, options, 1.2);
        report(*group, "a record every sample", group->streamed, options, 1.5);
    }
    if (options.latency_events > 0) {
        for (const auto& group : groups) {
            report_latency(*group, latency_case(*group, options), options);
        }
    }

    for (const auto& group : groups) {
        if (group->evtest) {
            kill(group->evtest->pid, SIGTERM);
            group->bench.pump(std::chrono::milliseconds{100});
            int status = 0;
            waitpid(group->evtest->pid, &status, 0);
        }
        for (Subject& subject : group->programs) {
            // The whole process group, which is the program's session: strace, which
            // starts the program with --count-calls, holds fatal signals off while it
            // writes to a file, so only the program's own end ends it.
            kill(-subject.pid, SIGTERM);
            group->bench.pump(std::chrono::milliseconds{100});
            int status = 0;
            waitpid(subject.pid, &status, 0);
            close(subject.stick);
            subject.terminal.reset();
        }
    }
    event_nodes.stop();
    for (const auto& [name, path] : programs) {
        unlink((std::string(directory) + "/" + name + "_stick").c_str());
        if (options.count_calls) {
            unlink(calls_file(name).c_str());
            unlink(calls_file(std::string(name) + "_event").c_str());
        }
    }
    rmdir(directory);
    return 0;
}
