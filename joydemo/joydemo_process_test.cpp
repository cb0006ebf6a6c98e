// joydemo as a user's shell starts it, where it meets no joystick or a setting it cannot
// use: what it says on standard error, what stays on standard output, and its status.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/environment.h"
#include "tests/support/process.h"
#include "tests/support/pty.h"
#include "tests/support/reaping.h"
#include "tests/support/sanitizers.h"
#include "tests/support/temporary_directory.h"

namespace {

using test_support::ProcessResult;
using test_support::StdinKind;

// The two lines of the path without a joystick, in code page 437 as into any file.
const std::string no_joystick_lines =
    "Kein Joystick am Computer angeschlossen!\r\nBeliebige Taste dr\x81"
    "cken...\r\n";
// The report's last line, and the list's that takes nothing, as a file gets it.
const std::string stick_hint =
    "joydemo: Ohne Joystick: joypad in einem zweiten Terminal starten, dann joydemo.\r\n";

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A new file that holds `text`; false when it could not be written.
bool write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    return !out.fail();
}

// Runs `command` in /bin/sh with `path` as its "$1": true when it ends with status 0.
bool shell_on(const std::string& command, const std::string& path) {
    return test_support::run({.program = "/bin/sh", .args = {"-c", command, "sh", path}})
               .exit_code == 0;
}

class JoydemoProcess : public ::testing::Test {
  protected:
    void SetUp() override { joydemo_ = test_support::program_path("joydemo"); }
    std::string in_directory(const std::string& name) const { return directory_.in(name); }
    // No key to wait for: standard input is an empty file.
    ProcessResult run(const std::vector<std::string>& env) const {
        return test_support::run({.program = joydemo_, .kind = StdinKind::file, .env = env});
    }

    std::string joydemo_;
    test_support::TemporaryDirectory directory_;
};

// The terminal's session fails to start when the signal pipe finds no descriptors left:
// joydemo still says so in German and ends with status 1.
TEST_F(JoydemoProcess, ASessionThatCannotStartIsReportedInGerman) {
    if (test_support::built_with_sanitizers) {
        // The sanitizers' runtime takes descriptors of its own, and under so tight a limit
        // reports faults of its own making (a type check it could not finish).
        GTEST_SKIP() << "not with the sanitizers: they need descriptors beyond the limit";
    }
    const ProcessResult result = test_support::run(
        {.program = "/bin/sh",
         .args = {"-c", "exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-; ulimit -n 4; exec \"$0\"",
                  joydemo_},
         .kind = StdinKind::file});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(
        result.err,
        "joydemo: Die Signalbehandlung konnte nicht eingerichtet werden: Too many open files\n");
    EXPECT_EQ(result.out, "");
}

TEST_F(JoydemoProcess, WithoutAJoystickEachPlaceTriedAndWhyIsOnStderr) {
    ASSERT_EQ(mkdir(in_directory("directory").c_str(), 0700), 0);
    ASSERT_TRUE(write_file(in_directory("passwd"), "root:x:0:0::/root:/bin/sh\n"));
    ASSERT_EQ(chmod(in_directory("passwd").c_str(), 0644), 0);  // whatever the umask
    struct Case {
        std::string device;
        std::string reason;
    };
    const Case cases[] = {
        {in_directory("missing"), " gibt es nicht."},
        {in_directory("missing/js0"), " gibt es nicht."},
        {in_directory("directory"), " ist kein Joystick (weder Ger\x84t noch FIFO noch Datei)."},
        {in_directory("passwd"), " ist kein Joystick, sondern eine gew\x94hnliche Datei."},
        {"/dev/null", " meldet keine Stellung des Sticks."},
    };
    for (const Case& c : cases) {
        const ProcessResult result = run({"JOYDEMO_DEVICE=" + c.device});
        EXPECT_EQ(result.exit_code, 0) << c.device;
        EXPECT_EQ(result.out, no_joystick_lines) << c.device;
        EXPECT_EQ(result.err, "joydemo: " + c.device + c.reason + "\r\n" + stick_hint) << c.device;
    }
}

TEST_F(JoydemoProcess, AUserOutsideTheDevicesGroupIsToldOfTheGroupInput) {
    const std::string device = in_directory("js0");
    ASSERT_TRUE(write_file(device, ""));
    ASSERT_EQ(chmod(device.c_str(), 0600), 0);
    ASSERT_EQ(chmod(directory_.path().c_str(), 0755), 0);
    ProcessResult result;
    if (getuid() == 0) {
        // Root reads every file; the test runs joydemo as nobody instead.
        if (access("/usr/bin/setpriv", X_OK) != 0) {
            GTEST_SKIP() << "running as root without setpriv";
        }
        result = test_support::run(
            {.program = "/usr/bin/setpriv",
             .args = {"--reuid=65534", "--regid=65534", "--clear-groups", joydemo_},
             .kind = StdinKind::file,
             .env = {"JOYDEMO_DEVICE=" + device}});
    } else {
        ASSERT_EQ(chmod(device.c_str(), 0), 0);
        result = run({"JOYDEMO_DEVICE=" + device});
    }
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, no_joystick_lines);
    EXPECT_EQ(result.err, "joydemo: " + device +
                              " darf nicht gelesen werden. Joysticks geh\x94ren meist der "
                              "Gruppe input: sudo usermod -aG input $USER, dann neu anmelden.\r\n" +
                              stick_hint);
}

TEST_F(JoydemoProcess, UnsetTheJoystickDevicesThenJoypadsFifoAreTried) {
    for (int number = 0; number < 32; ++number) {
        if (access(("/dev/input/js" + std::to_string(number)).c_str(), F_OK) == 0) {
            GTEST_SKIP() << "this machine has a joystick device";
        }
    }
    const std::string fifo = in_directory("joypad");
    ASSERT_EQ(symlink("/dev/null", fifo.c_str()), 0);
    const ProcessResult result = run({"JOYDEMO_DEVICE=", "XDG_RUNTIME_DIR=" + directory_.string()});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, no_joystick_lines);
    EXPECT_EQ(result.err,
              "joydemo: /dev/input/js0 bis /dev/input/js31 gibt es nicht.\r\n"
              "joydemo: " +
                  fifo +
                  " ist ein symbolischer Link. Eine FIFO oder Datei wird nur unter ihrem "
                  "eigenen Namen gelesen.\r\n" +
                  stick_hint);
}

// A FIFO that carries a centred stick with its buttons up, as a joystick would: taken,
// joydemo shows its screen, which into a pipe ends it at once with status 1.
TEST_F(JoydemoProcess, AFifoIsTakenOnlyWhenNobodyElseCanWriteIntoIt) {
    const bool as_root = getuid() == 0;
    ASSERT_EQ(chmod(directory_.path().c_str(), 01777), 0);  // as /tmp is
    struct Case {
        std::string name;
        std::string make;    // the shell command that makes it, as the user or nobody
        std::string reason;  // empty: taken
    };
    const std::string fix = " ist auch f\x81r andere beschreibbar. Abhilfe: chmod go-w ";
    std::vector<Case> cases = {
        {"pad", "mkfifo -m 644", ""},
        {"group", "mkfifo -m 664", fix + in_directory("group")},
        {"open", "mkfifo -m 666", fix + in_directory("open")},
        {"private", "mkfifo -m 600", ""},
    };
    if (as_root) {
        cases.push_back({"planted", "runuser -u nobody -- mkfifo -m 666",
                         " geh\x94rt einem anderen Benutzer. Gelesen wird nur eine eigene FIFO "
                         "oder Datei."});
        cases.push_back({"nobodys", "runuser -u nobody -- mkfifo -m 600",
                         " geh\x94rt einem anderen Benutzer. Gelesen wird nur eine eigene FIFO "
                         "oder Datei."});
    }
    const std::string centred_records =
        "\\0\\0\\0\\0\\0\\0\\202\\0\\0\\0\\0\\0\\0\\0\\202\\1"
        "\\0\\0\\0\\0\\0\\0\\201\\0\\0\\0\\0\\0\\0\\0\\201\\1";
    for (const Case& c : cases) {
        const std::string path = in_directory(c.name);
        ASSERT_TRUE(shell_on(c.make + " \"$1\"", path)) << c.name;
        // The records wait in the pipe while the test holds it open, so whoever writes
        // them, joydemo finds them the moment it opens the FIFO.
        const int holder = open(path.c_str(), O_RDWR | O_NONBLOCK);
        ASSERT_GE(holder, 0) << c.name;
        ASSERT_TRUE(shell_on("printf '" + centred_records + "' > \"$1\"", path)) << c.name;
        const ProcessResult result = run({"JOYDEMO_DEVICE=" + path});
        if (c.reason.empty()) {
            EXPECT_EQ(result.exit_code, 1) << c.name;
            EXPECT_EQ(result.out, "") << c.name;
            EXPECT_NE(result.err.find("Die Ausgabe ist kein Terminal."), std::string::npos)
                << c.name << ": " << result.err;
        } else {
            EXPECT_EQ(result.exit_code, 0) << c.name;
            EXPECT_EQ(result.out, no_joystick_lines) << c.name;
            std::string report = "joydemo: " + path;
            report += c.reason;
            report += "\r\n" + stick_hint;
            EXPECT_EQ(result.err, report) << c.name;
        }
        close(holder);
    }
    if (!as_root) {
        GTEST_SKIP() << "a FIFO of another user needs root to run a command as nobody";
    }
}

TEST_F(JoydemoProcess, ASampleDurationItCannotUseEndsItWithStatus2) {
    struct Case {
        std::string value;
        std::string problem;
    };
    const Case cases[] = {
        {"abc", " ist keine ganze Zahl."},
        {"1.5", " ist keine ganze Zahl."},
        {" 5", " ist keine ganze Zahl."},
        {"5us", " ist keine ganze Zahl."},
        {"-", " ist keine ganze Zahl."},
        {"-5", " ist negativ."},
        {"1000001", " ist l\x84nger als eine Sekunde."},
        {"99999999999999999999999", " ist l\x84nger als eine Sekunde."},
        {"\x1b[2J", " ist keine ganze Zahl."},
    };
    for (const Case& c : cases) {
        const ProcessResult result =
            run({"JOYDEMO_DEVICE=" + in_directory("missing"), "JOYDEMO_SAMPLE_US=" + c.value});
        const std::string shown = c.value == "\x1b[2J" ? "?[2J" : c.value;
        EXPECT_EQ(result.exit_code, 2) << c.value;
        EXPECT_EQ(result.out, "") << c.value;
        EXPECT_EQ(result.err, "joydemo: JOYDEMO_SAMPLE_US=\"" + shown + "\"" + c.problem +
                                  " Erlaubt sind 0 bis 1000000 Mikrosekunden.\r\n")
            << c.value;
    }
    for (const char* value : {"0", "1000000", "+30000", "-0", ""}) {
        const ProcessResult result = run({"JOYDEMO_DEVICE=" + in_directory("missing"),
                                          std::string("JOYDEMO_SAMPLE_US=") + value});
        EXPECT_EQ(result.exit_code, 0) << value;
        EXPECT_EQ(result.out, no_joystick_lines) << value;
    }
}

TEST_F(JoydemoProcess, TheRefusedSampleDurationLeavesTheTerminalUntouched) {
    test_support::PtySession session(
        joydemo_, {"JOYDEMO_DEVICE=" + in_directory("missing"), "JOYDEMO_SAMPLE_US=abc"});
    EXPECT_EQ(session.wait_exit(), 2);
    EXPECT_TRUE(session.wait_for("ist keine ganze Zahl."));
    // No screen sequence and no change of mode: the text is all there is.
    EXPECT_EQ(session.output().find('\x1b'), std::string::npos) << session.output();
}

TEST_F(JoydemoProcess, AnOutputThatCannotBeWrittenEndsItAsItEndsAnExercise) {
    const ProcessResult result =
        test_support::run({.program = joydemo_,
                           .env = {"JOYDEMO_DEVICE=" + in_directory("missing")},
                           .stdout_path = "/dev/full"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, "Fehler: Die Ausgabe lie\xE1 sich nicht schreiben.\r\n");
}

// A closed standard output is no place to write to either: the lines are lost, and the
// status says so. So is a standard error that refuses the report of why there was no
// joystick: the user was told nothing of it, and only the status can say so.
TEST_F(JoydemoProcess, ALostOutputOrReportEndsWithStatus1) {
    const std::string lost_line = "Fehler: Die Ausgabe lie\xE1 sich nicht schreiben.\r\n";
    struct Case {
        std::string redirections;  // of joydemo's standard output and error
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        {">&- 2>\"$2/err\"", "", lost_line},
        {">\"$2/out\" 2>/dev/full", no_joystick_lines, ""},
        {">\"$2/out\" 2>&-", no_joystick_lines, ""},
    };
    for (const Case& c : cases) {
        const std::string script =
            "rm -f \"$2/out\" \"$2/err\"; JOYDEMO_DEVICE=\"$2/missing\" "
            "\"$1\" </dev/null " +
            c.redirections + "; echo $? > \"$2/status\"";
        ASSERT_EQ(test_support::run({.program = "/bin/sh",
                                     .args = {"-c", script, "sh", joydemo_, directory_.string()}})
                      .exit_code,
                  0);
        EXPECT_EQ(read_file(in_directory("status")), "1\n") << c.redirections;
        EXPECT_EQ(read_file(in_directory("out")), c.out) << c.redirections;
        EXPECT_EQ(read_file(in_directory("err")), c.err) << c.redirections;
    }
}

// The terminal closes while joydemo, with SIGHUP ignored (nohup, `trap '' HUP`), waits for
// the key without a joystick: its lines went to a terminal that is gone, a lost output.
// The line that says so is lost with the terminal, or goes to standard error elsewhere.
TEST_F(JoydemoProcess, AHangUpWhileTheKeyIsAwaitedEndsItAsALostOutput) {
    struct Case {
        std::string err_path;  // empty: the terminal
        std::string err;
    };
    const Case cases[] = {
        {"", ""},
        {in_directory("err"), "Fehler: Die Ausgabe lie\xE1 sich nicht schreiben.\r\n"},
    };
    for (const Case& c : cases) {
        test_support::PseudoTerminal terminal;
        std::vector<std::string> env =
            test_support::merged_environment({"JOYDEMO_DEVICE=" + in_directory("missing")});
        std::vector<char*> envp = test_support::exec_pointers(env);
        std::vector<std::string> args{joydemo_};
        std::vector<char*> argv = test_support::exec_pointers(args);
        const int fd = terminal.terminal_fd();
        // Its own fork: TerminalProgram starts none with SIGHUP ignored and standard error apart.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The terminal as the controlling one, as a shell's would be; the test's own
            // descriptors closed, the terminal's other side among them, or it never hangs up.
            setsid();
            ioctl(fd, TIOCSCTTY, 0);
            dup2(fd, STDIN_FILENO);
            dup2(fd, STDOUT_FILENO);
            const int err = c.err_path.empty()
                                ? fd
                                : open(c.err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(err, STDERR_FILENO);
            close_range(3, ~0U, 0);
            signal(SIGHUP, SIG_IGN);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        std::string shown;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (shown.find("cken...") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            shown += terminal.take_output();
        }
        EXPECT_NE(shown.find("cken..."), std::string::npos) << shown;
        terminal.hang_up();
        const auto status =
            test_support::reap_by(child, test_support::Clock::now() + std::chrono::seconds(20));
        EXPECT_EQ(test_support::exit_code_of(status ? *status
                                                    : test_support::kill_and_reap(child, child)),
                  1)
            << c.err_path << (status ? "" : ", killed past its time");
        if (!c.err_path.empty()) {
            EXPECT_EQ(read_file(c.err_path), c.err);
        }
    }
}

// At a terminal that turns each line feed into CR LF (ONLCR, its usual mode) standard
// error's lines arrive as CR LF, as standard output's do, never as CR CR LF.
TEST_F(JoydemoProcess, AtATerminalEveryLineArrivesAsCrLf) {
    test_support::PtySession session(joydemo_, {"JOYDEMO_DEVICE=" + in_directory("missing")});
    ASSERT_TRUE(session.wait_for("cken...")) << session.output();
    session.type("x");
    EXPECT_EQ(session.wait_exit(), 0);
    EXPECT_TRUE(session.wait_for(in_directory("missing") + " gibt es nicht.\r\n"))
        << session.output();
    EXPECT_EQ(session.output().find("\r\r\n"), std::string::npos) << session.output();
}

// The suite's one locale rule: UTF-8 at a terminal, the POSIX locale included, unless the
// locale names a codeset of one byte a character. `umlaut_u` and `umlaut_o` are the
// locale's ü and ö.
void expect_lines_in_locale(const std::string& joydemo, const std::string& device,
                            std::vector<std::string> env, const std::string& umlaut_u,
                            const std::string& umlaut_o) {
    env.push_back("JOYDEMO_DEVICE=" + device);
    test_support::PtySession session(joydemo, env);
    ASSERT_TRUE(session.wait_for("Beliebige Taste dr" + umlaut_u + "cken...")) << session.output();
    session.type("x");
    EXPECT_EQ(session.wait_exit(), 0);
    EXPECT_TRUE(session.wait_for("joydemo: " + device + " ist kein Joystick, sondern eine gew" +
                                 umlaut_o + "hnliche Datei."))
        << session.output();
}

TEST_F(JoydemoProcess, AtAUtf8TerminalAndInThePosixLocaleTheLinesAndTheReasonsAreUtf8) {
    const std::string device = in_directory("datei");
    ASSERT_TRUE(write_file(device, ""));
    ASSERT_EQ(chmod(device.c_str(), 0644), 0);  // whatever the umask
    for (const std::vector<std::string>& locale :
         {std::vector<std::string>{"LC_ALL=C.UTF-8"}, test_support::posix_locale_env()}) {
        SCOPED_TRACE(locale.front());
        expect_lines_in_locale(joydemo_, device, locale, "\xc3\xbc", "\xc3\xb6");
    }
}

TEST_F(JoydemoProcess, InALatin1LocaleTheLinesAndTheReasonsAreLatin1) {
    const auto latin1 = test_support::latin1_locale_env();
    if (!latin1) {
        GTEST_SKIP() << "the build made no Latin-1 locale (no localedef)";
    }
    const std::string device = in_directory("datei");
    ASSERT_TRUE(write_file(device, ""));
    ASSERT_EQ(chmod(device.c_str(), 0644), 0);  // whatever the umask
    expect_lines_in_locale(joydemo_, device, *latin1, "\xfc", "\xf6");
}

TEST_F(JoydemoProcess, ListShowsWhereItLooksAndWhatItWouldTakeAndEnds) {
    const std::string file = in_directory("stick");
    std::ofstream(file).put('\0');
    ASSERT_EQ(chmod(file.c_str(), 0600), 0);
    ProcessResult result = test_support::run({.program = joydemo_,
                                              .args = {"--list"},
                                              .kind = StdinKind::file,
                                              .env = {"JOYDEMO_DEVICE=" + file}});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out,
              "joydemo sucht den Joystick hier, in dieser Reihenfolge:\r\njoydemo: " + file +
                  " ist eine Datei mit Stellungen des Sticks. Hier liest joydemo.\r\n");

    result = test_support::run({.program = joydemo_,
                                .args = {"--list"},
                                .kind = StdinKind::file,
                                .env = {"JOYDEMO_DEVICE=" + in_directory("none")}});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, "joydemo sucht den Joystick hier, in dieser Reihenfolge:\r\njoydemo: " +
                              in_directory("none") +
                              " gibt es nicht.\r\nKeiner davon ist ein Joystick: joydemo n\x84hme "
                              "den Weg ohne Joystick.\r\n" +
                              stick_hint);
}

}  // namespace
