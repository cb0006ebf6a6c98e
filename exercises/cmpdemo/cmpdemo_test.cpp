// cmpdemo as a user meets it: the relation lines for each pair of answers, from a pipe or
// a file, and the dialogue at a terminal.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/process.h"
#include "tests/support/pty.h"

namespace {

using test_support::StdinKind;

std::string cmpdemo() {
    return test_support::program_path("cmpdemo");
}

// The two prompts stand side by side because a file or pipe echoes no answer between them.
const std::string prompts = "Gib die erste Zahl ein!  Gib die zweite Zahl ein! ";
// Off a terminal the umlaut is the single byte 0x81; the terminal test below expects the same
// letter as UTF-8.
const std::string heading = "\r\nDie beiden Zahlen erf\x81llen folgende Bedingungen:\r\n";
// The lines stand in the order in which the program tests its relations, since the output is
// compared whole. The literal is split after \xE1 because a hex escape would swallow the "e" of
// "er" as another digit.
const std::string equal =
    "Zahl 1 ist gleich Zahl 2.\r\n"
    "Zahl 1 ist kleiner oder gleich Zahl 2.\r\n"
    "Zahl 1 ist gr\x94\xE1"
    "er oder gleich Zahl 2.\r\n";
const std::string less =
    "Zahl 1 ist kleiner oder gleich Zahl 2.\r\n"
    "Zahl 1 ist kleiner als Zahl 2.\r\n"
    "Zahl 1 ist ungleich Zahl 2.\r\n";
const std::string greater =
    "Zahl 1 ist gr\x94\xE1"
    "er oder gleich Zahl 2.\r\n"
    "Zahl 1 ist gr\x94\xE1"
    "er als Zahl 2.\r\n"
    "Zahl 1 ist ungleich Zahl 2.\r\n";

TEST(Cmpdemo, ListsTheThreeRelationsThatHoldForEachPair) {
    struct Case {
        std::string input;
        std::string relations;
    };
    // Unsigned values that fit 32 bits wrap: 4294967295 is read as -1, and 2147483648 as
    // -2147483648. A failed read leaves its number at 0, so empty input compares 0 with 0, and
    // "12abc" compares 12 with 0. After 5, the byte 0x1A keeps the 7 from being read, so 5 is
    // greater than 0; its literal is split so that the 7 stays out of the escape.
    const Case cases[] = {
        {"5\n7\n", less},
        {"7\n7\n", equal},
        {"-3\n-5\n", greater},
        {"-1\n4294967295\n", equal},
        {"2147483648\n-2147483648\n", equal},
        {"+7\n7\n", equal},
        {"99999999999\n", greater},  // 2147483647 and the pending 9
        {"12abc\n", greater},        // 12 and a failed read
        {"5 7\n", less},
        {" \t\n\n  5\r\n\n\t 7", less},
        {"abc\n", equal},  // both reads fail at the "a"
        {"", equal},
        {"5\x1A"
         "7\n",
         greater},
    };
    for (const StdinKind kind : {StdinKind::pipe, StdinKind::file}) {
        for (const auto& c : cases) {
            const auto result =
                test_support::run({.program = cmpdemo(), .input = c.input, .kind = kind});
            EXPECT_EQ(result.out, prompts + heading + c.relations) << c.input;
            EXPECT_EQ(result.err, "");
            // A failed read is no error to the program: it still ends with status 0.
            EXPECT_EQ(result.exit_code, 0);
        }
    }
}

TEST(Cmpdemo, AtATerminalPromptsBeforeWaitingAndPassesOverEmptyLines) {
    test_support::PtySession session(cmpdemo(), {"LC_ALL=C.UTF-8"});
    ASSERT_TRUE(session.wait_for("Gib die erste Zahl ein!  "));
    EXPECT_TRUE(session.is_waiting_for_input());
    session.type("\n   \t\n\n");
    // Blank lines are skipped within the same read, so the program must still be waiting here.
    EXPECT_TRUE(session.is_waiting_for_input());
    session.type("  -3\n");
    ASSERT_TRUE(session.wait_for("Gib die zweite Zahl ein! "));
    // First and last occurrence coincide only if the prompt was shown once, not again after the
    // blank lines.
    EXPECT_EQ(session.output().find("Gib die erste"), session.output().rfind("Gib die erste"));
    session.type("-5\n");
    ASSERT_TRUE(session.wait_for("Zahl 1 ist ungleich Zahl 2.\r\n"));
    EXPECT_EQ(session.wait_exit(), 0);
    // UTF-8 at a UTF-8 terminal, and each line ended by CR LF.
    EXPECT_NE(
        session.output().find("\r\nDie beiden Zahlen erf\xC3\xBCllen folgende Bedingungen:\r\n"
                              "Zahl 1 ist gr\xC3\xB6\xC3\x9F"
                              "er oder gleich Zahl 2.\r\n"),
        std::string::npos)
        << session.output();
}

TEST(Cmpdemo, AtATerminalTheDigitBeyondTheRangeIsTheSecondNumberWithoutWaiting) {
    test_support::PtySession session(cmpdemo(), {"LC_ALL=C"});
    ASSERT_TRUE(session.wait_for("Gib die erste Zahl ein!  "));
    session.type("99999999999\n");
    // Only one line was typed, so this ends only if the second read takes the leftover 9 instead
    // of waiting; 2147483647 is then greater than 9.
    EXPECT_EQ(session.wait_exit(), 0);
    // The POSIX locale counts as UTF-8.
    EXPECT_NE(session.output().find("Zahl 1 ist gr\xC3\xB6\xC3\x9F"
                                    "er als Zahl 2."),
              std::string::npos)
        << session.output();
}

}  // namespace
