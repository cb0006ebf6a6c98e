// joypad as a user's shell starts it: what it says, what it leaves behind and its status
// when a start fails, and how it shows the names it is given.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>
#include <tuple>
#include <utility>

#include <fcntl.h>
#include <linux/joystick.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/process.h"
#include "tests/support/pty.h"
#include "tests/support/sanitizers.h"
#include "tests/support/temporary_directory.h"

namespace {

namespace fs = std::filesystem;

using test_support::ProcessResult;

class JoypadProcess : public ::testing::Test {
  protected:
    void SetUp() override { joypad_ = test_support::program_path("joypad"); }
    ProcessResult run(const std::vector<std::string>& args) const {
        return test_support::run({.program = joypad_, .args = args});
    }

    // joypad at a terminal, started by a shell that runs `setup` first (a limit). The
    // descriptors the test would hand down are closed, so that a limit counts joypad's.
    std::unique_ptr<test_support::PtySession> at_terminal(const std::string& setup,
                                                          const std::vector<std::string>& args) {
        std::vector<std::string> shell_args{
            "-c", "exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-; " + setup + "; exec \"$0\" \"$@\"",
            joypad_};
        shell_args.insert(shell_args.end(), args.begin(), args.end());
        return std::make_unique<test_support::PtySession>("/bin/sh", std::vector<std::string>{}, 0,
                                                          shell_args);
    }
    // What a session wrote from the start of the line that holds `text` up to it.
    static std::string line_up_to(const std::string& output, const std::string& text) {
        const std::size_t at = output.find(text);
        if (at == std::string::npos) {
            return "(not found)";
        }
        const std::size_t line_start = output.rfind('\n', at);
        return output.substr(line_start == std::string::npos ? 0 : line_start + 1,
                             at - (line_start == std::string::npos ? 0 : line_start + 1));
    }

    std::string joypad_;
    test_support::TemporaryDirectory directory_;
};

// With room for the FIFO's two descriptors and no more, the terminal's session cannot
// start: joypad must still take its FIFO away, or leave a reader the stick at rest.
TEST_F(JoypadProcess, AFailedStartLeavesNothingBehindAndTheStickAtRest) {
    if (test_support::built_with_sanitizers) {
        // The sanitizers' runtime takes descriptors of its own, and under so tight a limit
        // reports faults of its own making (a type check it could not finish).
        GTEST_SKIP() << "not with the sanitizers: they need descriptors beyond the limit";
    }
    const std::string made = directory_.in("made");
    auto first = at_terminal("ulimit -n 5", {made});
    EXPECT_EQ(first->wait_exit(), 1);
    EXPECT_NE(first->output().find("joypad: cannot make the signal pipe: Too many open files\r\n"),
              std::string::npos)
        << first->output();
    EXPECT_FALSE(fs::exists(made));

    // A FIFO of the user's own, which joypad did not make and so leaves in place.
    const std::string own = directory_.in("own");
    ASSERT_EQ(::mkfifo(own.c_str(), 0600), 0);
    const int reader = ::open(own.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    auto second = at_terminal("ulimit -n 5", {own});
    EXPECT_EQ(second->wait_exit(), 1);
    std::array<js_event, 8> events{};
    const ssize_t got = ::read(reader, events.data(), sizeof events);
    ::close(reader);
    ASSERT_GT(got, 0);
    ASSERT_EQ(static_cast<std::size_t>(got) % sizeof(js_event), 0u);
    for (std::size_t i = 0; i < static_cast<std::size_t>(got) / sizeof(js_event); ++i) {
        EXPECT_EQ(events[i].value, 0) << i;  // centred, buttons up
    }
    EXPECT_TRUE(fs::is_fifo(own));
}

TEST_F(JoypadProcess, AFifoAsTheRecordingIsRefusedAtOnce) {
    const std::string stick = directory_.in("stick");
    const std::string fifo = directory_.in("fifo.js");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto joypad = at_terminal("true", {"--record", fifo, stick});
    EXPECT_EQ(joypad->wait_exit(), 1);
    EXPECT_NE(joypad->output().find("joypad: " + fifo +
                                    " is not a regular file; --record writes only into one\r\n"),
              std::string::npos)
        << joypad->output();
    EXPECT_FALSE(fs::exists(stick));
}

TEST_F(JoypadProcess, AFailedRecordingWriteIsReportedOnALineOfItsOwn) {
    const std::string recording = directory_.in("session.js");
    // A file of at most a block or two: the records of a few hundred moves do not fit.
    auto joypad = at_terminal("ulimit -f 1", {"--record", recording, directory_.in("stick")});
    ASSERT_TRUE(joypad->wait_for("no reader")) << joypad->output();
    const std::string message = "joypad: cannot write the recording " + recording;
    // Keys in turn, so that none counts as the repeat of a held one and each sends a state
    // (a press of a fire button two: down, and up again by itself).
    const std::array<std::string, 8> keys = {"d", "w", "a", "s", " ", "j", "k", "\r"};
    for (std::size_t move = 0;
         move < 2000 && !joypad->wait_for(message, std::chrono::milliseconds(50)); ++move) {
        joypad->type(keys[move % keys.size()]);
    }
    EXPECT_EQ(joypad->wait_exit(), 1);
    const std::string before = line_up_to(joypad->output(), message);
    EXPECT_EQ(before.find("reader"), std::string::npos) << joypad->output();
    EXPECT_EQ(before.find("(not found)"), std::string::npos) << joypad->output();
}

TEST_F(JoypadProcess, NamesItIsGivenAreShownWithTheirControlBytesAsQuestionMarks) {
    const std::string clear_screen = "\x1b[2J";
    const ProcessResult missing = run({"--replay", directory_.in("x" + clear_screen + ".js")});
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_EQ(missing.err, "joypad: cannot open the recording " + directory_.in("x?[2J.js") +
                               ": No such file or directory\n");
    const ProcessResult unknown = run({"--x" + clear_screen});
    EXPECT_EQ(unknown.exit_code, 2);
    // One line, and the way to the rest by the name joypad was run by.
    EXPECT_EQ(unknown.err,
              "joypad: unknown option --x?[2J\nTry '" + joypad_ + " --help' for more.\n");

    // The FIFO's path in the help, at the terminal.
    const std::string fifo = directory_.in("pad" + clear_screen);
    test_support::PtySession joypad(joypad_, {}, 0, {fifo});
    // joydemo by its path: it sits beside joypad, on nobody's PATH.
    ASSERT_TRUE(joypad.wait_for("JOYDEMO_DEVICE='" + directory_.in("pad?[2J") + "' " +
                                test_support::program_path("joydemo")))
        << joypad.output();
    EXPECT_EQ(joypad.output().find(clear_screen), std::string::npos);
    joypad.type("q");
    EXPECT_EQ(joypad.wait_exit(), 0);
}

// A recording of six records: the centred stick and a push to the right and back, `span_ms`
// long.
void write_recording(const std::string& path, std::uint32_t span_ms = 100) {
    std::string bytes;
    const auto add = [&bytes](std::uint32_t time_ms, std::int16_t value, std::uint8_t type,
                              std::uint8_t number) {
        const js_event event{time_ms, value, type, number};
        bytes.append(reinterpret_cast<const char*>(&event), sizeof event);
    };
    for (std::uint8_t axis = 0; axis < 2; ++axis) {
        add(0, 0, JS_EVENT_AXIS | JS_EVENT_INIT, axis);
    }
    for (std::uint8_t button = 0; button < 2; ++button) {
        add(0, 0, JS_EVENT_BUTTON | JS_EVENT_INIT, button);
    }
    add(span_ms / 2, 32767, JS_EVENT_AXIS, 0);
    add(span_ms, 0, JS_EVENT_AXIS, 0);
    std::ofstream(path, std::ios::binary) << bytes;
}

// A reader of the FIFO that takes the state waiting in it, as joydemo does on opening it;
// -1 when none came within a generous time.
int take_the_waiting_state(const std::string& fifo) {
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (reader < 0) {
        return -1;
    }
    std::array<char, 256> taken{};
    for (int attempt = 0; attempt < 1000 && ::read(reader, taken.data(), taken.size()) <= 0;
         ++attempt) {
        ::usleep(10'000);
    }
    return reader;
}

// At a terminal a replay says how far it is, on one line written over in place.
TEST_F(JoypadProcess, AReplayAtATerminalShowsHowFarItIs) {
    const std::string recording = directory_.in("session.js");
    write_recording(recording);
    const std::string fifo = directory_.in("pad");
    test_support::PtySession joypad(joypad_, {}, 0, {"--replay", recording, fifo});
    ASSERT_TRUE(joypad.wait_for("pass 1: waiting for a reader")) << joypad.output();
    // A reader takes the state waiting in the FIFO, as joydemo does, and so starts the pass.
    const int reader = take_the_waiting_state(fifo);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(joypad.wait_for("\rpass 1: 6 of 6 records sent\x1b[K")) << joypad.output();
    // Its last line says that the pass is over.
    EXPECT_TRUE(joypad.wait_for("\rpass 1: all 6 records sent\x1b[K")) << joypad.output();
    EXPECT_EQ(joypad.wait_exit(), 0);
    ::close(reader);
}

// Everything in a file, or "(missing)".
std::string contents_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return "(missing)";
    }
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Until `done` holds, polled, or a generous time has passed.
template <typename Condition>
bool eventually(Condition done, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The number of the system call `pid` is in, as /proc shows it, or -1.
long current_system_call(pid_t pid) {
    std::ifstream call("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    call >> number;
    return number;
}

// Whether `pid` is there and no zombie.
bool running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t name_end = line.rfind(')');
    return name_end != std::string::npos && name_end + 2 < line.size() && line[name_end + 2] != 'Z';
}

// The arguments of a shell that starts joypad with `joypad_args` in `directory`, and
// leaves there joypad's process number (pid), its status once it ended (status), and the
// terminal's settings before and after as stty -a and -g show them (a.before, g.before,
// a.after, g.after).
std::vector<std::string> watched_run(const fs::path& directory, const std::string& joypad,
                                     const std::vector<std::string>& joypad_args) {
    std::vector<std::string> args{"-c",
                                  "cd '" + directory.string() +
                                      "' || exit 1; ulimit -c 0; "
                                      "stty -a > a.before; stty -g > g.before; "
                                      "sh -c 'echo $$ > pid.tmp; mv pid.tmp pid; exec \"$0\" "
                                      "\"$@\"' \"$0\" \"$@\"; echo $? > status.tmp; "
                                      "stty -a > a.after; stty -g > g.after; mv status.tmp status",
                                  joypad};
    args.insert(args.end(), joypad_args.begin(), joypad_args.end());
    return args;
}

// Where joypad is when its terminal stops taking output: waiting for keys or for a reader
// with its screen written, or with a write of it under way (a key that changes the status
// line, a reader that starts a replay's pass).
enum class Moment { keys_idle, keys_writing, replay_idle, replay_writing };

struct StoppedOutputCase {
    Moment moment;
    int signal_number;
};

class JoypadAtAStoppedTerminal : public JoypadProcess,
                                 public ::testing::WithParamInterface<StoppedOutputCase> {};

// A logout's SIGTERM, a closed window's SIGHUP, Ctrl+C or Ctrl+\ from another terminal:
// however long the terminal takes nothing, joypad ends by the signal, takes its FIFO away
// and gives the terminal's mode back.
TEST_P(JoypadAtAStoppedTerminal, AnEndingSignalEndsItSoonWithItsFifoGoneAndTheModeBack) {
    const auto [moment, signal_number] = GetParam();
    const bool replay = moment == Moment::replay_idle || moment == Moment::replay_writing;
    const std::string fifo = directory_.in("pad");
    const std::string recording = directory_.in("session.js");
    write_recording(recording, 600'000);  // longer than any test: the replay waits on
    const std::vector<std::string> joypad_args =
        replay ? std::vector<std::string>{"--replay", recording, fifo}
               : std::vector<std::string>{fifo};
    test_support::PtySession shell("/bin/sh", {}, 0,
                                   watched_run(directory_.path(), joypad_, joypad_args));
    ASSERT_TRUE(shell.wait_for(replay ? "waiting for a reader" : "no reader")) << shell.output();
    const pid_t pid = std::stoi(contents_of(directory_.in("pid")));

    shell.set_output_stopped(true);
    int reader = -1;
    if (moment == Moment::keys_writing) {
        shell.type("d");
    } else if (moment == Moment::replay_writing) {
        reader = take_the_waiting_state(fifo);
        ASSERT_GE(reader, 0);
    }
    if (moment == Moment::keys_writing || moment == Moment::replay_writing) {
        // The write waits for the terminal: in write(2), or in a wait that watches more.
        ASSERT_TRUE(eventually([pid] {
            const long call = current_system_call(pid);
            return call == SYS_write || call == SYS_ppoll;
        })) << "joypad's write never waited";
    }
    ASSERT_EQ(::kill(pid, signal_number), 0);
    const auto signalled = std::chrono::steady_clock::now();
    // Ended while the output is still stopped; the shell's own report of the signal then
    // waits for the output, and with it the status.
    const bool ended = eventually([pid] { return !running(pid); });
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - signalled);
    shell.set_output_stopped(false);
    if (reader >= 0) {
        ::close(reader);
    }
    ASSERT_TRUE(ended) << "joypad still runs while the output is stopped";
    ASSERT_TRUE(eventually([this] { return fs::exists(directory_.in("status")); }))
        << shell.output();
    EXPECT_EQ(contents_of(directory_.in("status")), std::to_string(128 + signal_number) + "\n")
        << "after " << took.count() << " ms";
    EXPECT_FALSE(fs::exists(fifo));
    EXPECT_EQ(contents_of(directory_.in("a.after")), contents_of(directory_.in("a.before")));
    EXPECT_EQ(contents_of(directory_.in("g.after")), contents_of(directory_.in("g.before")));
}

std::string stopped_output_case_name(const ::testing::TestParamInfo<StoppedOutputCase>& info) {
    constexpr std::array moments = {"KeysIdle", "KeysWriting", "ReplayIdle", "ReplayWriting"};
    return std::string(moments.at(static_cast<std::size_t>(info.param.moment))) +
           sigabbrev_np(info.param.signal_number);
}

std::vector<StoppedOutputCase> stopped_output_cases() {
    std::vector<StoppedOutputCase> cases;
    for (const Moment moment :
         {Moment::keys_idle, Moment::keys_writing, Moment::replay_idle, Moment::replay_writing}) {
        for (const int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
            cases.push_back({moment, signal_number});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EndingSignals, JoypadAtAStoppedTerminal,
                         ::testing::ValuesIn(stopped_output_cases()), stopped_output_case_name);

struct QuitKeyCase {
    const char* name;
    std::string key;
    // Whether a key that changes the status line comes first, so that its write waits
    // for the terminal when the quit key comes.
    bool status_line_waiting;
};

class JoypadQuitAtAStoppedTerminal : public JoypadProcess,
                                     public ::testing::WithParamInterface<QuitKeyCase> {};

// joypad's own quit keys come as bytes (its terminal is raw): however long the terminal
// takes nothing, each ends it soon with status 0, its FIFO gone and the terminal's mode
// back, idle or with a status line waiting to be written.
TEST_P(JoypadQuitAtAStoppedTerminal, EndsItSoonWithItsFifoGoneAndTheModeBack) {
    const QuitKeyCase& quit = GetParam();
    const std::string fifo = directory_.in("pad");
    test_support::PtySession shell("/bin/sh", {}, 0,
                                   watched_run(directory_.path(), joypad_, {fifo}));
    ASSERT_TRUE(shell.wait_for("no reader")) << shell.output();
    const pid_t pid = std::stoi(contents_of(directory_.in("pid")));

    shell.set_output_stopped(true);
    if (quit.status_line_waiting) {
        shell.type("d");
        ASSERT_TRUE(eventually([pid] { return current_system_call(pid) == SYS_ppoll; }))
            << "joypad's write never waited";
    }
    shell.type(quit.key);
    const bool ended = eventually([pid] { return !running(pid); });
    shell.set_output_stopped(false);
    ASSERT_TRUE(ended) << "joypad still runs while the output is stopped";
    ASSERT_TRUE(eventually([this] { return fs::exists(directory_.in("status")); }))
        << shell.output();
    EXPECT_EQ(contents_of(directory_.in("status")), "0\n");
    EXPECT_FALSE(fs::exists(fifo));
    EXPECT_EQ(contents_of(directory_.in("a.after")), contents_of(directory_.in("a.before")));
    EXPECT_EQ(contents_of(directory_.in("g.after")), contents_of(directory_.in("g.before")));
}

std::vector<QuitKeyCase> quit_key_cases() {
    const std::array<std::pair<const char*, std::string>, 4> keys{
        {{"Q", "q"}, {"ShiftQ", "Q"}, {"CtrlC", "\x03"}, {"CtrlD", "\x04"}}};
    std::vector<QuitKeyCase> cases;
    for (const bool waiting : {false, true}) {
        for (const auto& [name, key] : keys) {
            cases.push_back({.name = name, .key = key, .status_line_waiting = waiting});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(QuitKeys, JoypadQuitAtAStoppedTerminal,
                         ::testing::ValuesIn(quit_key_cases()),
                         [](const ::testing::TestParamInfo<QuitKeyCase>& key_case) {
                             return std::string(key_case.param.status_line_waiting
                                                    ? "StatusLineWaiting"
                                                    : "Idle") +
                                    key_case.param.name;
                         });

// A SIGTERM in joypad's first milliseconds, before and while it makes its FIFO (through a
// staging FIFO of its own) and the recording, or while its handlers go in: each run ends by
// the signal and leaves nothing but a recording that holds what was sent.
TEST_F(JoypadProcess, ASignalJustAfterTheStartLeavesNoFifoBehind) {
    const std::string fifo = directory_.in("pad");
    const std::string recording = directory_.in("session.js");
    test_support::PseudoTerminal terminal;
    // The keyboard is the terminal; the screen goes nowhere, so that nothing needs reading.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, terminal.terminal_fd(), STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::array<std::string, 4> words{joypad_, "--record", recording, fifo};
    std::array<char*, 5> argv{};
    for (std::size_t i = 0; i < words.size(); ++i) {
        argv.at(i) = const_cast<char*>(words.at(i).c_str());
    }
    constexpr int runs = 200;
    for (int run = 0; run < runs; ++run) {
        pid_t pid = -1;
        ASSERT_EQ(posix_spawn(&pid, joypad_.c_str(), &actions, nullptr, argv.data(), environ), 0);
        // From at once to 5 ms in, in steps of 25 microseconds.
        std::this_thread::sleep_for(std::chrono::microseconds(25 * run));
        ASSERT_EQ(::kill(pid, SIGTERM), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM)
            << "run " << run << ": status " << status;
        for (const auto& entry : fs::directory_iterator(directory_.path())) {
            EXPECT_TRUE(entry.path() == recording && fs::is_regular_file(entry) &&
                        fs::file_size(entry) > 0)
                << "run " << run << " left " << entry.path();
            fs::remove(entry);
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}

// What --record finds at its path, and what it must not write into.
struct FoundRecordingCase {
    const char* name;
    bool needs_root;
    // Puts something at `path`, with `target` a file of the user's own beside it.
    void (*plant)(const std::string& path, const std::string& target);
    const char* says;
};

class JoypadRecordingRefusal : public JoypadProcess,
                               public ::testing::WithParamInterface<FoundRecordingCase> {};

TEST_P(JoypadRecordingRefusal, IsNamedAndTheFileLeftUntouched) {
    const FoundRecordingCase& found = GetParam();
    if (found.needs_root && ::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a file to another user";
    }
    const std::string path = directory_.in("session.js");
    const std::string target = directory_.in("target.js");
    std::ofstream(target, std::ios::binary) << "kept";
    found.plant(path, target);
    struct stat before {};
    ASSERT_EQ(::lstat(path.c_str(), &before), 0);
    const std::string fifo = directory_.in("pad");
    auto joypad = at_terminal("true", {"--record", path, fifo});
    EXPECT_EQ(joypad->wait_exit(), 1);
    EXPECT_NE(joypad->output().find("joypad: " + path + found.says), std::string::npos)
        << joypad->output();
    struct stat after {};
    ASSERT_EQ(::lstat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(contents_of(path), "kept");
    EXPECT_EQ(contents_of(target), "kept");
    EXPECT_FALSE(fs::exists(fifo));
}

void plant_foreign_file(const std::string& path, const std::string&) {
    std::ofstream(path, std::ios::binary) << "kept";
    constexpr uid_t nobody = 65534;
    ASSERT_EQ(::chown(path.c_str(), nobody, nobody), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
}

void plant_link(const std::string& path, const std::string& target) {
    ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
}

void plant_group_writable_file(const std::string& path, const std::string&) {
    std::ofstream(path, std::ios::binary) << "kept";
    ASSERT_EQ(::chmod(path.c_str(), 0664), 0);
}

INSTANTIATE_TEST_SUITE_P(
    FoundAtThePath, JoypadRecordingRefusal,
    ::testing::Values(
        FoundRecordingCase{"AnotherUsersFile", true, plant_foreign_file,
                           " is a file of another user; --record writes only into one of your "
                           "own\r\n"},
        FoundRecordingCase{"ALink", false, plant_link,
                           " is a symbolic link; --record writes only into a file at that path "
                           "itself\r\n"},
        FoundRecordingCase{"AFileTheGroupMayWrite", false, plant_group_writable_file,
                           " is a file that others may write to (chmod go-w "}),
    [](const ::testing::TestParamInfo<FoundRecordingCase>& found) { return found.param.name; });

// A recording made anew is the user's alone; one whose first write fails is no recording
// and goes again, but only when joypad made it.
TEST_F(JoypadProcess, ARecordingIsMadePrivateAndOneThatFailedAtOnceGoesAgain) {
    const std::string fresh = directory_.in("fresh.js");
    auto made = at_terminal("umask 022", {"--record", fresh, directory_.in("pad")});
    ASSERT_TRUE(made->wait_for("no reader")) << made->output();
    made->type("q");
    EXPECT_EQ(made->wait_exit(), 0);
    struct stat status {};
    ASSERT_EQ(::stat(fresh.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600U);
    EXPECT_GT(status.st_size, 0);

    // Not a single block may be written: the first records fail (SIGXFSZ ignored, the
    // write says EFBIG).
    const std::string full = directory_.in("full.js");
    auto failed =
        at_terminal("ulimit -f 0; trap '' XFSZ", {"--record", full, directory_.in("pad")});
    EXPECT_EQ(failed->wait_exit(), 1);
    EXPECT_NE(failed->output().find("joypad: cannot write the recording " + full),
              std::string::npos)
        << failed->output();
    EXPECT_FALSE(fs::exists(full));
    // A file of the user's own that was there before stays, emptied.
    auto own = at_terminal("ulimit -f 0; trap '' XFSZ", {"--record", fresh, directory_.in("pad")});
    EXPECT_EQ(own->wait_exit(), 1);
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_FALSE(fs::exists(directory_.in("pad")));
}

}  // namespace
