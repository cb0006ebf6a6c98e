// The command line as every program of the suite takes it: --help and --version alone
// answer on standard output and end the program before it reads or touches the
// terminal; any other argument changes nothing in an exercise.
#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/environment.h"
#include "tests/support/process.h"
#include "tests/support/pty.h"

namespace {

using test_support::run;
using test_support::StdinKind;

struct Program {
    const char* name;
    // Input that makes the program print more than its prompts, had it read it.
    const char* input;
};

constexpr Program exercises[] = {
    {"sumdemo", ""},       {"arithdemo", "3\n4\n"},       {"decdemo", ""},
    {"cmpdemo", "5\n7\n"}, {"namedemo", "Hans\nMeier\n"}, {"factdemo", "5\n"},
};

std::vector<Program> all_programs() {
    std::vector<Program> programs(std::begin(exercises), std::end(exercises));
    programs.push_back({"joydemo", "x"});
    return programs;
}

std::string path_of(const Program& program) {
    return test_support::program_path(program.name);
}

// joydemo must find no joystick, whatever the machine has, should it ever start.
const std::vector<std::string> no_joystick = {"JOYDEMO_DEVICE=/nonexistent/js0"};

TEST(CommandLine, HelpShowsTheUsageOnStandardOutputAndEndsWithStatus0) {
    for (const Program& program : all_programs()) {
        SCOPED_TRACE(program.name);
        const auto result = run({.program = path_of(program),
                                 .args = {"--help"},
                                 .input = program.input,
                                 .env = no_joystick});
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.err, "");
        const std::string options = std::string(program.name) == "joydemo"
                                        ? "[--list | --help | --version]"
                                        : "[--help | --version]";
        EXPECT_TRUE(
            result.out.starts_with("Aufruf: " + std::string(program.name) + " " + options + "\r\n"))
            << result.out;
        EXPECT_NE(result.out.find("Jedes andere Argument wird nicht beachtet"), std::string::npos);
        // Into a pipe as the programs' own texts go there: code page 437 in lines of CR LF.
        for (std::size_t at = 0; at < result.out.size(); ++at) {
            EXPECT_EQ(result.out[at] == '\n', at > 0 && result.out[at - 1] == '\r') << at;
        }
    }
}

// joydemo's help has the umlauts, which each place shows in its own way, as joydemo's own
// texts: a terminal in its locale's characters, a pipe as code page 437 bytes.
TEST(CommandLine, HelpWritesUmlautsAsTheProgramsOwnTextsOnThatStream) {
    const auto piped = run(
        {.program = test_support::program_path("joydemo"), .args = {"--help"}, .env = no_joystick});
    EXPECT_NE(piped.out.find("Ger\x84t in\r\nJOYDEMO_DEVICE"), std::string::npos) << piped.out;
    EXPECT_NE(piped.out.find("d\x81rfen"), std::string::npos) << piped.out;

    struct Terminal {
        const char* what;
        std::optional<std::vector<std::string>> env;
        std::string device;
    };
    const Terminal terminals[] = {
        {"a UTF-8 terminal", test_support::posix_locale_env(), "Ger\xC3\xA4t in\r\nJOYDEMO"},
        {"a Latin-1 terminal", test_support::latin1_locale_env(), "Ger\xE4t in\r\nJOYDEMO"},
    };
    for (const Terminal& terminal : terminals) {
        SCOPED_TRACE(terminal.what);
        if (!terminal.env) {
            std::cout << "left out: the build made no Latin-1 locale (no localedef)\n";
            continue;
        }
        test_support::PtySession session(test_support::program_path("joydemo"), *terminal.env, 0,
                                         {"--help"});
        EXPECT_EQ(session.wait_exit(), 0);
        EXPECT_NE(session.output().find(terminal.device), std::string::npos) << session.output();
        // The terminal adds the CR to each line feed, so none goes out twice.
        EXPECT_EQ(session.output().find("\r\r"), std::string::npos) << session.output();
    }
}

TEST(CommandLine, VersionShowsTheSuiteVersionAndEndsWithStatus0) {
    for (const Program& program : all_programs()) {
        SCOPED_TRACE(program.name);
        const auto result = run({.program = path_of(program),
                                 .args = {"--version"},
                                 .input = program.input,
                                 .kind = StdinKind::file,
                                 .env = no_joystick});
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.err, "");
        const std::string first_line = result.out.substr(0, result.out.find('\n') + 1);
        EXPECT_EQ(first_line, std::string(program.name) + " (joydemo suite) " SUITE_VERSION "\r\n");
        EXPECT_TRUE(result.out.ends_with("\r\nLizenz: MIT.\r\n")) << result.out;
    }
}

TEST(CommandLine, AnAnswerThatCannotBeWrittenIsReportedWithStatus1) {
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        const auto result =
            run({.program = "/bin/sh",
                 .args = {"-c", "exec \"$0\" \"$1\" >/dev/full", path_of(exercises[0]), option}});
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.err, "sumdemo: Die Ausgabe lie\xE1 sich nicht schreiben.\r\n");
    }
}

// At a terminal the shell that typed the command reads the next line, so a program that
// read anything would swallow it; the terminal's settings are compared around the call.
TEST(CommandLine, AtATerminalNeitherOptionReadsOrChangesTheTerminal) {
    for (const Program& program : all_programs()) {
        for (const char* option : {"--help", "--version"}) {
            SCOPED_TRACE(std::string(program.name) + " " + option);
            std::vector<std::string> environment = no_joystick;
            environment.push_back("PROGRAM=" + path_of(program));
            environment.push_back(std::string("OPTION=") + option);
            test_support::PtySession shell("/bin/sh", environment);
            shell.type(
                "before=$(stty -g); \"$PROGRAM\" \"$OPTION\"; echo \"status=$?\"; "
                "[ \"$(stty -g)\" = \"$before\" ] && echo terminal-$((6 * 7))\n");
            shell.type("echo unread-$((6 * 7))\n");
            EXPECT_TRUE(shell.wait_for("unread-42")) << shell.output();
            EXPECT_NE(shell.output().find("status=0"), std::string::npos) << shell.output();
            EXPECT_NE(shell.output().find("terminal-42"), std::string::npos) << shell.output();
            // No escape sequence: no alternate screen, no cursor or colour change.
            EXPECT_EQ(shell.output().find('\x1b'), std::string::npos) << shell.output();
            shell.type("exit\n");
            EXPECT_EQ(shell.wait_exit(), 0);
        }
    }
}

TEST(CommandLine, AnExerciseGivenOtherArgumentsBehavesAsWithoutThem) {
    const std::vector<std::vector<std::string>> argument_lists = {
        {"-h"}, {"--hilfe"}, {"--help", "--version"}, {"--version", "x"}, {"--help="}, {""},
    };
    for (const Program& program : exercises) {
        const auto plain = run({.program = path_of(program), .input = program.input});
        for (const auto& arguments : argument_lists) {
            SCOPED_TRACE(std::string(program.name) + " " + arguments.front());
            const auto result =
                run({.program = path_of(program), .args = arguments, .input = program.input});
            EXPECT_EQ(result.out, plain.out);
            EXPECT_EQ(result.err, plain.err);
            EXPECT_EQ(result.exit_code, plain.exit_code);
        }
    }
}

}  // namespace
