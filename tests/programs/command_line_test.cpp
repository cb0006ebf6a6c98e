// The command line as every program of the suite takes it: --help and --version alone
// answer on standard output and end the program before it reads or touches the
// terminal; any other argument changes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
        EXPECT_EQ(
            result.out.rfind("Aufruf: " + std::string(program.name) + " [--help | --version]\n", 0),
            0u)
            << result.out;
        EXPECT_NE(result.out.find("Jedes andere Argument wird nicht beachtet"), std::string::npos);
        // Plain lines in ASCII: no CR LF of the text streams, no code page 437 bytes.
        for (const char byte : result.out) {
            EXPECT_TRUE(byte == '\n' || (byte >= ' ' && byte <= '~')) << static_cast<int>(byte);
        }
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
        EXPECT_EQ(first_line, std::string(program.name) + " (joydemo suite) " SUITE_VERSION "\n");
    }
}

TEST(CommandLine, AnAnswerThatCannotBeWrittenIsReportedWithStatus1) {
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        const auto result =
            run({.program = "/bin/sh",
                 .args = {"-c", "exec \"$0\" \"$1\" >/dev/full", path_of(exercises[0]), option}});
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.err, "sumdemo: Die Ausgabe liess sich nicht schreiben.\n");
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
