// joydemo's cost against the floor, side by side in one run: joydemo and floor_stick each
// on a pseudo-terminal of 80x25 with a FIFO for a stick, both fed the same records at the
// same moments, and again with an event device for a stick (see below). It prints, for
// each phase, what each program cost and the ratio to the floor:
//   - the calibration waiting for a button: wakeups a second (voluntary context switches
//     from /proc) and the share of a core;
//   - the figure standing still: the same;
//   - the stick held, the figure going to and fro: CPU per move, system calls per move
//     (through `perf stat` where it may count them) and bytes per move;
//   - the same with a record every sample, as a pad being moved sends them;
//   - the latency from a record in to the first byte out, the figure at rest before each
//     push: at sample 0 the program's own delay, at a sample above 0 also the wait for
//     the next point of the sample timeline.
// The two moving cases take turns, `--runs` times each; every figure is given as the
// least, the median and the most of the runs. The machine is shared and noisy: read the
// ratios, not the times, and pin the bench to cores with taskset where it helps. With
// `--count-calls` each program runs under strace, which counts its system calls per move
// where perf may not (its CPU figures are then strace's, not the program's).
//
// The event-device case needs root: the bench takes a mount namespace of its own and
// serves the sticks there with the tests' FUSE filesystem (fake_input_fs), one node for
// each program, fed input_event records (the axes, then SYN_REPORT, in one write). A read
// through FUSE is a round trip through the filesystem's process, dearer than a kernel
// device's, so the event figures are for joydemo against the floor over the same served
// device, not for a real pad. Without root or FUSE the case is left out, saying why.
//
//   joydemo_bench [--joydemo PATH] [--floor PATH] [--input-fs PATH] [--still-seconds N]
//                 [--calibration-seconds N] [--moves N] [--sample-us N] [--runs N]
//                 [--latency-events N] [--count-calls] [--fifo-only]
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
    double still_seconds = 30;
    double calibration_seconds = 10;
    int moves = 5000;
    std::string sample_us = "1100";
    int runs = 3;
    int latency_events = 300;
    bool count_calls = false;
    std::string input_fs;
    bool fifo_only = false;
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
    std::string recent;  // the last of its output, to find a screen's text in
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

// The program on a terminal of its own, as from a terminal window, through strace with
// --count-calls.
Subject start(const std::string& name, const std::string& program, const StickPlace& stick,
              const std::string& sample_us, const std::string& calls_file) {
    if (stick.feed < 0) {
        fail("the stick for " + name);
    }
    test_support::TerminalSpawn spawn{
        .program = program,
        .env = {"JOYDEMO_DEVICE=" + stick.path, "JOYDEMO_SAMPLE_US=" + sample_us, "TERM=xterm",
                "LC_ALL=C.UTF-8"}};
    if (!calls_file.empty()) {
        spawn.args = {"-f", "-qq", "-o", calls_file, program};
        spawn.program = "strace";
    }
    Subject subject;
    subject.name = name;
    subject.calls_file = calls_file;
    subject.stick = stick.feed;
    subject.event_device = stick.event_device;
    try {
        test_support::ProgramOnTerminal started = test_support::start_on_terminal(spawn);
        subject.pid = started.pid;
        subject.terminal = std::move(started.controller);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "joydemo_bench: starting %s on a pseudo-terminal: %s\n", name.c_str(),
                     error.what());
        std::exit(1);
    }
    return subject;
}

class Bench {
  public:
    explicit Bench(std::vector<Subject*> subjects) : subjects_(std::move(subjects)) {}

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
            std::vector<pollfd> watched;
            watched.reserve(subjects_.size());
            for (Subject* subject : subjects_) {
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
                    Subject& subject = *subjects_[index];
                    if (subject.awaiting_output) {
                        subject.awaiting_output = false;
                        subject.first_output = woke;
                    }
                    subject.bytes += static_cast<std::uint64_t>(count);
                    subject.figures_drawn += static_cast<std::uint64_t>(
                        std::count(bytes.data(), bytes.data() + count, '@'));
                    subject.recent.append(bytes.data(), static_cast<std::size_t>(count));
                    if (subject.recent.size() > 65536) {
                        subject.recent.erase(0, subject.recent.size() - 32768);
                    }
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

    // Ends the filesystem (SIGTERM unmounts), once the programs reading it have ended.
    void stop() {
        if (pid_ <= 0) {
            return;
        }
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        for (const char* name : {"event0", "event1"}) {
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

bool shows(const Subject& subject, const char* text) {
    return subject.recent.find(text) != std::string::npos;
}

void wait_for(Bench& bench, const Subject& subject, const char* text) {
    bench.pump(std::chrono::seconds{20}, [&] { return shows(subject, text); });
    if (!shows(subject, text)) {
        std::fprintf(stderr, "joydemo_bench: %s never showed \"%s\"\n", subject.name.c_str(), text);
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

struct PhaseCost {
    double seconds = 0;
    Usage used;
};

PhaseCost measure(Bench& bench, const Subject& subject, double seconds) {
    const Usage before = usage_of(subject.pid);
    const auto start = Clock::now();
    bench.pump(std::chrono::duration<double>(seconds));
    const Usage after = usage_of(subject.pid);
    return PhaseCost{
        std::chrono::duration<double>(Clock::now() - start).count(),
        Usage{after.cpu_ns - before.cpu_ns, after.voluntary_switches - before.voluntary_switches}};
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

// One moving case of one run, per move.
struct MoveCost {
    double joydemo_cpu_us = 0;
    double floor_cpu_us = 0;
    double joydemo_calls = -1;
    double floor_calls = -1;
    double joydemo_bytes = 0;
    double floor_bytes = 0;
    double moves = 0;
    double seconds = 0;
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

// The stick held right, then left, and so on: legs of 60 moves between columns 15 and
// 75, so that every move is one across with two-digit positions. With `stream`, a record
// of the pushed axis goes to both sticks every sample period, its value a step different
// each time, as a pad in a hand sends them.
MoveCost moving_case(Bench& bench, Subject& joydemo, Subject& floor, const Options& options,
                     bool stream, int& direction, int& leg) {
    const bool perf_counts = !options.count_calls;
    if (perf_counts) {
        start_counting_system_calls(joydemo);
        start_counting_system_calls(floor);
        bench.pump(std::chrono::milliseconds{300});  // perf attaches
    }
    const double joydemo_calls_start = options.count_calls ? calls_noted(joydemo) : 0;
    const double floor_calls_start = options.count_calls ? calls_noted(floor) : 0;
    const Usage joydemo_start = usage_of(joydemo.pid);
    const Usage floor_start = usage_of(floor.pid);
    const std::uint64_t joydemo_bytes = joydemo.bytes;
    const std::uint64_t floor_bytes = floor.bytes;
    const std::uint64_t joydemo_figures = joydemo.figures_drawn;
    const std::uint64_t floor_figures = floor.figures_drawn;
    const auto moves_of = [&](const Subject& subject) {
        return static_cast<double>(subject.figures_drawn -
                                   (&subject == &joydemo ? joydemo_figures : floor_figures));
    };
    const auto period = std::chrono::microseconds{std::max(1, std::stoi(options.sample_us))};
    const auto started = Clock::now();
    double leg_start = 0;
    int step = 0;
    while (moves_of(joydemo) < options.moves) {
        const auto push = static_cast<std::int16_t>(direction * 32767);
        bench.stick(push, 0);
        const auto leg_done = [&] { return moves_of(joydemo) >= leg_start + leg; };
        if (stream) {
            const auto leg_end = Clock::now() + std::chrono::seconds{10};
            while (!leg_done() && Clock::now() < leg_end) {
                bench.pump(period, leg_done);
                step = (step + 1) % 64;
                bench.send(JS_EVENT_AXIS, 0, static_cast<std::int16_t>(push - direction * step));
            }
        } else {
            bench.pump(std::chrono::seconds{10}, leg_done);
        }
        leg_start = moves_of(joydemo);
        direction = -direction;
        leg = 60;
    }
    bench.stick(0, 0);
    bench.pump(std::chrono::milliseconds{200});
    MoveCost cost;
    cost.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    if (perf_counts) {
        cost.joydemo_calls = stop_counting_system_calls(joydemo);
        cost.floor_calls = stop_counting_system_calls(floor);
    } else {
        cost.joydemo_calls = calls_noted(joydemo) - joydemo_calls_start;
        cost.floor_calls = calls_noted(floor) - floor_calls_start;
    }
    const Usage joydemo_end = usage_of(joydemo.pid);
    const Usage floor_end = usage_of(floor.pid);
    const double joydemo_moves = moves_of(joydemo);
    const double floor_moves = moves_of(floor);
    cost.moves = joydemo_moves;
    cost.joydemo_cpu_us =
        static_cast<double>(joydemo_end.cpu_ns - joydemo_start.cpu_ns) / 1e3 / joydemo_moves;
    cost.floor_cpu_us =
        static_cast<double>(floor_end.cpu_ns - floor_start.cpu_ns) / 1e3 / floor_moves;
    if (cost.joydemo_calls >= 0 && cost.floor_calls >= 0) {
        cost.joydemo_calls /= joydemo_moves;
        cost.floor_calls /= floor_moves;
    }
    cost.joydemo_bytes = static_cast<double>(joydemo.bytes - joydemo_bytes) / joydemo_moves;
    cost.floor_bytes = static_cast<double>(floor.bytes - floor_bytes) / floor_moves;
    return cost;
}

void report(const char* title, const std::vector<MoveCost>& costs, const Options& options,
            double goal) {
    const auto of = [&](double MoveCost::*field) {
        std::vector<double> values;
        values.reserve(costs.size());
        for (const MoveCost& cost : costs) {
            values.push_back(cost.*field);
        }
        return values;
    };
    std::vector<double> ratios;
    std::vector<double> call_excess;
    bool calls_counted = true;
    for (const MoveCost& cost : costs) {
        ratios.push_back(cost.joydemo_cpu_us / cost.floor_cpu_us);
        calls_counted = calls_counted && cost.joydemo_calls >= 0 && cost.floor_calls >= 0;
        call_excess.push_back(cost.joydemo_calls - cost.floor_calls);
    }
    std::printf("%s, %zu runs of %.0f moves (least / median / most):\n", title, costs.size(),
                median_of(of(&MoveCost::moves)));
    if (options.count_calls) {
        std::printf("  (under strace: its CPU figures are strace's)\n");
    }
    std::printf("  CPU per move, us   joydemo %s   floor %s\n",
                spread(of(&MoveCost::joydemo_cpu_us), "%.1f").c_str(),
                spread(of(&MoveCost::floor_cpu_us), "%.1f").c_str());
    std::printf("  ratio to floor     %s   goal median <= %.1f: %s\n",
                spread(ratios, "%.2f").c_str(), goal, verdict(median_of(ratios) <= goal));
    if (calls_counted) {
        std::printf("  system calls/move  joydemo %s   floor %s   above floor %s\n",
                    spread(of(&MoveCost::joydemo_calls), "%.2f").c_str(),
                    spread(of(&MoveCost::floor_calls), "%.2f").c_str(),
                    spread(call_excess, "%.2f").c_str());
    } else {
        std::printf("  system calls/move  not counted (perf stat could not; try --count-calls)\n");
    }
    std::printf("  bytes per move     joydemo %s   floor %s\n\n",
                spread(of(&MoveCost::joydemo_bytes), "%.2f").c_str(),
                spread(of(&MoveCost::floor_bytes), "%.2f").c_str());
}

// joydemo and the floor on one kind of stick, fed alike, with what their runs cost.
struct Pair {
    Pair(std::string pair_title, Subject joydemo_subject, Subject floor_subject)
        : title(std::move(pair_title)),
          joydemo(std::move(joydemo_subject)),
          floor(std::move(floor_subject)),
          bench({&joydemo, &floor}) {}
    Pair(const Pair&) = delete;
    Pair& operator=(const Pair&) = delete;

    std::string title;
    Subject joydemo;
    Subject floor;
    Bench bench;
    std::vector<MoveCost> held;
    std::vector<MoveCost> streamed;
    int direction = 1;
    int leg = 55;  // from column 20 to 75 first
};

// The latency of a push from rest, record in to first byte out, for each program, in
// microseconds. Both figures start at the right edge and are pushed left and right in
// turn, the stick centred again once both answered; a push that one of them cannot
// follow (its figure at an edge) is not counted, and both go back to the right edge.
struct Latencies {
    std::vector<double> joydemo_us;
    std::vector<double> floor_us;
};

Latencies latency_case(Bench& bench, Subject& joydemo, Subject& floor, int events) {
    const auto to_right_edge = [&] {
        bench.stick(32767, 0);
        bench.pump(std::chrono::milliseconds{250});
        bench.stick(0, 0);
        bench.pump(std::chrono::milliseconds{50});
    };
    const auto answered = [&] { return !joydemo.awaiting_output && !floor.awaiting_output; };
    const auto micros = [](const Subject& subject) {
        return std::chrono::duration<double, std::micro>(subject.first_output - subject.record_sent)
            .count();
    };
    Latencies latencies;
    to_right_edge();
    int direction = -1;
    for (int push = 0; std::cmp_less(latencies.joydemo_us.size(), events) && push < 4 * events;
         ++push) {
        joydemo.awaiting_output = true;
        floor.awaiting_output = true;
        bench.send(JS_EVENT_AXIS, 0, static_cast<std::int16_t>(direction * 32767), push % 2 == 1);
        bench.pump(std::chrono::milliseconds{200}, answered);
        const bool both_answered = answered();
        const double joydemo_us = micros(joydemo);
        const double floor_us = micros(floor);
        bench.send(JS_EVENT_AXIS, 0, 0);
        // Long enough for a move still under way to come out before the next push.
        bench.pump(std::chrono::milliseconds{20});
        if (both_answered) {
            latencies.joydemo_us.push_back(joydemo_us);
            latencies.floor_us.push_back(floor_us);
            direction = -direction;
        } else {
            joydemo.awaiting_output = false;
            floor.awaiting_output = false;
            to_right_edge();
            direction = -1;
        }
    }
    return latencies;
}

// The value below which `share` of `values` lie.
double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1));
    return values[index];
}

void report_latency(const std::string& title, const Latencies& latencies, const Options& options) {
    if (latencies.joydemo_us.empty()) {
        std::printf("%s: latency, record in to first byte out: no push was answered\n\n",
                    title.c_str());
        return;
    }
    std::printf("%s: latency, record in to first byte out, %zu pushes from rest (us):\n",
                title.c_str(), latencies.joydemo_us.size());
    for (const auto& [name, values] :
         {std::pair{"joydemo", &latencies.joydemo_us}, std::pair{"floor  ", &latencies.floor_us}}) {
        std::printf("  %s least %.0f   p50 %.0f   p90 %.0f   most %.0f\n", name,
                    percentile(*values, 0), percentile(*values, 0.5), percentile(*values, 0.9),
                    percentile(*values, 1));
    }
    const double ratio_p50 =
        percentile(latencies.joydemo_us, 0.5) / percentile(latencies.floor_us, 0.5);
    if (options.sample_us == "0") {
        std::printf("  p50 ratio to floor %.2f   goal <= 1.1: %s\n\n", ratio_p50,
                    verdict(ratio_p50 <= 1.1));
    } else {
        std::printf("  p50 ratio to floor %.2f (the wait for the sample timeline's next point)\n\n",
                    ratio_p50);
    }
}

// The calibration waiting for a button, then the figure standing still, each measured
// for its time; the figure loop is left running for the moving cases.
void calibrate_and_stand_still(Pair& pair, const Options& options) {
    Bench& bench = pair.bench;
    Subject& joydemo = pair.joydemo;
    Subject& floor = pair.floor;
    // Centred stick, buttons up: joydemo finds a joystick and shows the calibration.
    bench.stick(0, 0);
    bench.send(JS_EVENT_BUTTON, 0, 0);
    wait_for(bench, joydemo, "Joystick-Kalibration");
    bench.pump(std::chrono::milliseconds{500});

    std::printf("%s stick:\n", pair.title.c_str());
    const PhaseCost calibration = measure(bench, joydemo, options.calibration_seconds);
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

    // Both programs at rest, side by side.
    const Usage joydemo_before = usage_of(joydemo.pid);
    const PhaseCost floor_still = measure(bench, floor, options.still_seconds);
    const Usage joydemo_after = usage_of(joydemo.pid);
    const PhaseCost joydemo_still{
        floor_still.seconds,
        Usage{joydemo_after.cpu_ns - joydemo_before.cpu_ns,
              joydemo_after.voluntary_switches - joydemo_before.voluntary_switches}};
    const auto per_second = [](const PhaseCost& cost) {
        return static_cast<double>(cost.used.voluntary_switches) / cost.seconds;
    };
    const auto core_share = [](const PhaseCost& cost) {
        return 100.0 * static_cast<double>(cost.used.cpu_ns) / 1e9 / cost.seconds;
    };
    std::printf("figure standing still, %.0f s:\n", joydemo_still.seconds);
    std::printf("  joydemo %.2f wakeups/s, %.4f%% of a core\n", per_second(joydemo_still),
                core_share(joydemo_still));
    std::printf("  floor   %.2f wakeups/s, %.4f%% of a core\n", per_second(floor_still),
                core_share(floor_still));
    std::printf(
        "  ratio   %s wakeups, %s CPU   goal <= 1 wakeup/s: %s, <= 0.05%% of a core: %s\n\n",
        ratio(per_second(joydemo_still), per_second(floor_still)).c_str(),
        ratio(core_share(joydemo_still), core_share(floor_still)).c_str(),
        verdict(per_second(joydemo_still) <= 1.0), verdict(core_share(joydemo_still) <= 0.05));
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    options.joydemo = beside_this_program(argv[0], "joydemo");
    options.floor = beside_this_program(argv[0], "floor_stick");
    options.input_fs = beside_this_program(argv[0], "fake_input_fs");
    for (int index = 1; index < argc; index += 2) {
        const std::string option = argv[index];
        if (option == "--count-calls") {
            options.count_calls = true;
            --index;
            continue;
        }
        if (option == "--fifo-only") {
            options.fifo_only = true;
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
        } else if (option == "--input-fs") {
            options.input_fs = value;
        } else if (option == "--still-seconds") {
            options.still_seconds = std::stod(value);
        } else if (option == "--calibration-seconds") {
            options.calibration_seconds = std::stod(value);
        } else if (option == "--moves") {
            options.moves = std::stoi(value);
        } else if (option == "--sample-us") {
            options.sample_us = value;
        } else if (option == "--latency-events") {
            options.latency_events = std::max(0, std::stoi(value));
        } else if (option == "--runs") {
            options.runs = std::max(1, std::stoi(value));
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
    EventNodes event_nodes;
    const std::string event_nodes_missing =
        options.fifo_only ? "--fifo-only" : event_nodes.start(options.input_fs, directory);
    const auto calls_file = [&](const std::string& name) {
        return options.count_calls ? std::string(directory) + "/" + name + ".calls" : std::string{};
    };
    std::vector<std::unique_ptr<Pair>> pairs;
    pairs.push_back(std::make_unique<Pair>(
        "FIFO",
        start("joydemo", options.joydemo, fifo_stick(std::string(directory) + "/joydemo_stick"),
              options.sample_us, calls_file("joydemo")),
        start("floor", options.floor, fifo_stick(std::string(directory) + "/floor_stick"),
              options.sample_us, calls_file("floor"))));
    if (event_nodes_missing.empty()) {
        pairs.push_back(
            std::make_unique<Pair>("event device (served through FUSE)",
                                   start("joydemo", options.joydemo, event_nodes.plug("event0"),
                                         options.sample_us, calls_file("joydemo_event")),
                                   start("floor", options.floor, event_nodes.plug("event1"),
                                         options.sample_us, calls_file("floor_event"))));
    }

    std::printf("joydemo against the floor, both on an 80x25 pseudo-terminal, sample %s us\n",
                options.sample_us.c_str());
    if (!event_nodes_missing.empty()) {
        std::printf("event-device case left out: %s\n", event_nodes_missing.c_str());
    }
    std::printf("\n");
    for (const auto& pair : pairs) {
        calibrate_and_stand_still(*pair, options);
    }
    // The moving cases of every stick take turns, so that a noisy moment of the machine
    // falls on no one case alone.
    for (int run = 0; run < options.runs; ++run) {
        for (const auto& pair : pairs) {
            pair->held.push_back(moving_case(pair->bench, pair->joydemo, pair->floor, options,
                                             false, pair->direction, pair->leg));
            pair->streamed.push_back(moving_case(pair->bench, pair->joydemo, pair->floor, options,
                                                 true, pair->direction, pair->leg));
        }
    }
    for (const auto& pair : pairs) {
        report((pair->title + ": stick held").c_str(), pair->held, options, 1.2);
        report((pair->title + ": a record every sample").c_str(), pair->streamed, options, 1.5);
    }
    if (options.latency_events > 0) {
        for (const auto& pair : pairs) {
            report_latency(
                pair->title,
                latency_case(pair->bench, pair->joydemo, pair->floor, options.latency_events),
                options);
        }
    }

    for (const auto& pair : pairs) {
        for (Subject* subject : {&pair->joydemo, &pair->floor}) {
            kill(subject->pid, SIGTERM);
            pair->bench.pump(std::chrono::milliseconds{100});
            int status = 0;
            waitpid(subject->pid, &status, 0);
            close(subject->stick);
            subject->terminal.reset();
        }
    }
    event_nodes.stop();
    unlink((std::string(directory) + "/joydemo_stick").c_str());
    unlink((std::string(directory) + "/floor_stick").c_str());
    if (options.count_calls) {
        for (const char* name : {"joydemo", "floor", "joydemo_event", "floor_event"}) {
            unlink(calls_file(name).c_str());
        }
    }
    rmdir(directory);
    return 0;
}
