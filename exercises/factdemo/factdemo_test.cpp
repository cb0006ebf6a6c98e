// factdemo as a user meets it: exact factorials from 2! to 30!, the rebuke for every other
// answer, and the dialogue at a terminal.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/environment.h"
#include "tests/support/process.h"
#include "tests/support/pty.h"

namespace {

using test_support::StdinKind;

std::string factdemo() {
    return test_support::program_path("factdemo");
}

// Input from a pipe or a file is not echoed, so the program's next output follows the prompt on
// the same line.
const std::string prompt = "Bitte 'ne Zahl zwischen 2 und 30 eingeben: ";
// Built from the prompt above, so it must stay below it: strings in one file are initialised in
// the order they stand. The byte 0x99 is the capital O umlaut of code page 437.
const std::string rebuke = prompt + "\r\nZwischen 2 und 30 habe ich gesagt. \x99rks.\r\n";

std::string result_line(const std::string& factorial) {
    return prompt + "\r\nFakult\x84t ist: " + factorial + "\r\n";
}

TEST(Factdemo, PrintsEveryFactorialFrom2To30Exactly) {
    // Written out as text because 21! no longer fits 64 bits; the entry at index i is the
    // factorial of i + 2.
    const char* const factorials[] = {
        "2",
        "6",
        "24",
        "120",
        "720",
        "5040",
        "40320",
        "362880",
        "3628800",
        "39916800",
        "479001600",
        "6227020800",
        "87178291200",
        "1307674368000",
        "20922789888000",
        "355687428096000",
        "6402373705728000",
        "121645100408832000",
        "2432902008176640000",
        "51090942171709440000",
        "1124000727777607680000",
        "25852016738884976640000",
        "620448401733239439360000",
        "15511210043330985984000000",
        "403291461126605635584000000",
        "10888869450418352160768000000",
        "304888344611713860501504000000",
        "8841761993739701954543616000000",
        "265252859812191058636308480000000",
    };
    // Runs in step with the list, from 2 for the first entry to 30 for the last of the 29.
    int number = 2;
    for (const char* factorial : factorials) {
        const auto result =
            test_support::run({.program = factdemo(), .input = std::to_string(number) + "\n"});
        EXPECT_EQ(result.out, result_line(factorial)) << number;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.exit_code, 0);
        ++number;
    }
}

TEST(Factdemo, ReadsTheNumberByItsRuleAndRebukesEveryOtherAnswer) {
    struct Case {
        std::string input;
        std::string output;
    };
    // Digits count up to the first other byte, so "5x" is 5, while "x" and "- 5" give no number
    // and leave the program's 0 in place. In the last case 0x1A ends the input before the 5; its
    // literal is split because "\x1A5" would be read as one longer hex escape.
    const Case cases[] = {
        {"+7\n", result_line("5040")},
        {"007\n", result_line("5040")},
        {"5x\n", result_line("120")},
        {" \t\n\n   5\r\n", result_line("120")},
        {"1\n", rebuke},
        {"0\n", rebuke},
        {"31\n", rebuke},
        {"100\n", rebuke},
        {"1000\n", rebuke},
        {"-5\n", rebuke},
        {"12345678901234567890\n", rebuke},
        {"4294967301\n", rebuke},  // 2^32 + 5 must not wrap to 5
        {"x\n", rebuke},
        {"- 5\n", rebuke},
        {"", rebuke},
        {"\x1A"
         "5\n",
         rebuke},
    };
    // A pipe and a file must give the same bytes, so every case runs with both.
    for (const StdinKind kind : {StdinKind::pipe, StdinKind::file}) {
        for (const auto& c : cases) {
            const auto result =
                test_support::run({.program = factdemo(), .input = c.input, .kind = kind});
            EXPECT_EQ(result.out, c.output) << c.input;
            EXPECT_EQ(result.err, "");
            EXPECT_EQ(result.exit_code, 0);
        }
    }
}

TEST(Factdemo, AtATerminalPromptsBeforeWaitingAndShowsUmlautsAsUtf8) {
    test_support::PtySession session(factdemo(), {"LC_ALL=C.UTF-8"});
    ASSERT_TRUE(session.wait_for(prompt));
    // The prompt has no line feed, so seeing it while the program waits proves that it was written
    // out before the read.
    EXPECT_TRUE(session.is_waiting_for_input());
    // Lines of nothing but white space are no answer: the read passes over them and waits on,
    // without a rebuke or a second prompt.
    session.type("\n \t \n");
    EXPECT_TRUE(session.is_waiting_for_input());
    session.type("30\n");
    EXPECT_EQ(session.wait_exit(), 0);
    // The first CR LF is the terminal's echo of the typed line, the second comes from the line
    // feed that starts the result. The byte 0x84 of the program's text arrives here as the two
    // UTF-8 bytes C3 A4.
    EXPECT_NE(session.output().find("30\r\n\r\nFakult\xC3\xA4t ist: "
                                    "265252859812191058636308480000000\r\n"),
              std::string::npos)
        << session.output();
    // The first and the last place of the prompt are the same, so it was printed just once.
    EXPECT_EQ(session.output().find(prompt), session.output().rfind(prompt));
}

// Without any locale variable (the POSIX locale, as in a container) the terminal is taken
// to speak UTF-8, as every terminal in use does.
TEST(Factdemo, AtATerminalCtrlDEndsTheInputAndTheFailedReadIsRebukedInUtf8) {
    test_support::PtySession session(factdemo(), test_support::posix_locale_env());
    ASSERT_TRUE(session.wait_for(prompt));
    // Ctrl-D on an empty line makes the terminal report the end of the input, so the number stays
    // 0.
    session.type("\x04");
    EXPECT_EQ(session.wait_exit(), 0);
    EXPECT_TRUE(
        session.output().ends_with("\r\nZwischen 2 und 30 habe ich gesagt. \xC3\x96rks.\r\n"))
        << session.output();
}

TEST(Factdemo, AtATerminalInASingleByteLocaleTheBytesPassUnchanged) {
    const auto latin1 = test_support::latin1_locale_env();
    if (!latin1) {
        GTEST_SKIP() << "the build made no Latin-1 locale (no localedef)";
    }
    test_support::PtySession session(factdemo(), *latin1);
    ASSERT_TRUE(session.wait_for(prompt));
    session.type("31\n");
    EXPECT_EQ(session.wait_exit(), 0);
    // The same byte 0x99 as through a pipe, not the two bytes C3 96 that a UTF-8 terminal gets.
    EXPECT_NE(session.output().find("\r\nZwischen 2 und 30 habe ich gesagt. \x99rks.\r\n"),
              std::string::npos)
        << session.output();
}

}  // namespace
