// arithdemo as a user meets it: the result lines and the floating-point error end for
// each pair of answers, from a pipe or a file, and the dialogue at a terminal.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include <termios.h>

#include "tests/support/process.h"
#include "tests/support/pty.h"
#include "tests/support/temporary_directory.h"

namespace {

using test_support::StdinKind;

std::string arithdemo() {
    return test_support::program_path("arithdemo");
}

const std::string prompts = "Zahl 1 eingeben: Zahl 2 eingeben: ";
const std::string domain_end = "Floating point error: Domain.\r\nAbnormal program termination\r\n";
const std::string divide_end =
    "Floating point error: Divide by 0.\r\nAbnormal program termination\r\n";

constexpr int abnormal_status = 3;

const std::string three_and_four =
    "\r\n3.00 + 4.00 = 7.00\r\n"
    "3.00 - 4.00 = -1.00\r\n"
    "3.00 * 4.00 = 12.00\r\n"
    "3.00 / 4.00 = 0.75\r\n";
const std::string zeros_until_quotient =
    "\r\n0.00 + 0.00 = 0.00\r\n"
    "0.00 - 0.00 = 0.00\r\n"
    "0.00 * 0.00 = 0.00\r\n";

struct Case {
    std::string input;
    std::string results;  // what follows the two prompts on standard output
    // `{}` for gcc's -Wmissing-field-initializers, at the cases that leave `error` out.
    std::string error{};  // NOLINT(readability-redundant-member-init)
    int status = 0;
};

void expect_runs(const Case& c) {
    for (const StdinKind kind : {StdinKind::file, StdinKind::pipe}) {
        const auto result =
            test_support::run({.program = arithdemo(), .input = c.input, .kind = kind});
        EXPECT_EQ(result.out, prompts + c.results) << c.input;
        EXPECT_EQ(result.err, c.error) << c.input;
        EXPECT_EQ(result.exit_code, c.status) << c.input;
    }
}

TEST(Arithdemo, PrintsTheFourResultsWithTwoDecimals) {
    const Case cases[] = {
        {"3\n4\n", three_and_four},
        {"3 4\n", three_and_four},
        {" \t\n\n  3\r\n\n\t 4", three_and_four},
        {"10\n3\n",
         "\r\n10.00 + 3.00 = 13.00\r\n10.00 - 3.00 = 7.00\r\n10.00 * 3.00 = 30.00\r\n"
         "10.00 / 3.00 = 3.33\r\n"},
        // 0.125, 1.125 and 0.375, 1.375, -0.625 are ties: each goes to the even digit.
        {"0.125\n1\n",
         "\r\n0.12 + 1.00 = 1.12\r\n0.12 - 1.00 = -0.88\r\n0.12 * 1.00 = 0.12\r\n"
         "0.12 / 1.00 = 0.12\r\n"},
        {"0.375\n1\n",
         "\r\n0.38 + 1.00 = 1.38\r\n0.38 - 1.00 = -0.62\r\n0.38 * 1.00 = 0.38\r\n"
         "0.38 / 1.00 = 0.38\r\n"},
        {"-0\n5\n",
         "\r\n-0.00 + 5.00 = 5.00\r\n-0.00 - 5.00 = -5.00\r\n-0.00 * 5.00 = -0.00\r\n"
         "-0.00 / 5.00 = -0.00\r\n"},
        {"+INF\n2\n",
         "\r\n+INF + 2.00 = +INF\r\n+INF - 2.00 = +INF\r\n+INF * 2.00 = +INF\r\n"
         "+INF / 2.00 = +INF\r\n"},
        {"5\n+INF\n",
         "\r\n5.00 + +INF = +INF\r\n5.00 - +INF = -INF\r\n5.00 * +INF = +INF\r\n"
         "5.00 / +INF = 0.00\r\n"},
        {"+NAN\n2\n",
         "\r\n+NAN + 2.00 = +NAN\r\n+NAN - 2.00 = +NAN\r\n+NAN * 2.00 = +NAN\r\n"
         "+NAN / 2.00 = +NAN\r\n"},
        {"1e39\n1\n",
         "\r\n+INF + 1.00 = +INF\r\n+INF - 1.00 = +INF\r\n+INF * 1.00 = +INF\r\n"
         "+INF / 1.00 = +INF\r\n"},
        // The largest single: 39 integer digits, 18 of them significant, and one decimal.
        {"3.4028235e38\n1\n",
         "\r\n340282346638528860000000000000000000000.0 + 1.00 = "
         "340282346638528860000000000000000000000.0\r\n"
         "340282346638528860000000000000000000000.0 - 1.00 = "
         "340282346638528860000000000000000000000.0\r\n"
         "340282346638528860000000000000000000000.0 * 1.00 = "
         "340282346638528860000000000000000000000.0\r\n"
         "340282346638528860000000000000000000000.0 / 1.00 = "
         "340282346638528860000000000000000000000.0\r\n"},
        // 40 integer digits print without a point, 41 in exponential form.
        {"1e20\n1e19\n",
         "\r\n100000002004087734000.00 + 9999999980506447870.00 = 110000001984594182000.00\r\n"
         "100000002004087734000.00 - 9999999980506447870.00 = 90000002023581286400.00\r\n"
         "100000002004087734000.00 * 9999999980506447870.00 = "
         "1000000018091522090000000000000000000000\r\n"
         "100000002004087734000.00 / 9999999980506447870.00 = 10.00\r\n"},
        {"1e20\n1e20\n",
         "\r\n100000002004087734000.00 + 100000002004087734000.00 = 200000004008175469000.00\r\n"
         "100000002004087734000.00 - 100000002004087734000.00 = 0.00\r\n"
         "100000002004087734000.00 * 100000002004087734000.00 = "
         "1.000000040081755090000000000000000000000e+40\r\n"
         "100000002004087734000.00 / 100000002004087734000.00 = 1.00\r\n"},
    };
    for (const auto& c : cases) {
        expect_runs(c);
    }
}

// The result lines before the trap reach a file or pipe too: standard output is written
// out before the report.
TEST(Arithdemo, InvalidOperationAndDivisionByZeroEndWithTheReport) {
    const Case cases[] = {
        {"1\n0\n", "\r\n1.00 + 0.00 = 1.00\r\n1.00 - 0.00 = 1.00\r\n1.00 * 0.00 = 0.00\r\n",
         divide_end, abnormal_status},
        {"0\n0\n", zeros_until_quotient, domain_end, abnormal_status},
        {"+INF\n+INF\n", "\r\n+INF + +INF = +INF\r\n", domain_end, abnormal_status},
        {"+INF\n-INF\n", "", domain_end, abnormal_status},
        {"+INF\n0\n", "\r\n+INF + 0.00 = +INF\r\n+INF - 0.00 = +INF\r\n", domain_end,
         abnormal_status},
        {"1\n1e-50\n", "\r\n1.00 + 0.00 = 1.00\r\n1.00 - 0.00 = 1.00\r\n1.00 * 0.00 = 0.00\r\n",
         divide_end, abnormal_status},
        // A failed read leaves its number at 0. The comma stays pending, so the second
        // read fails at it as well.
        {"3,5\n", "\r\n3.00 + 0.00 = 3.00\r\n3.00 - 0.00 = 3.00\r\n3.00 * 0.00 = 0.00\r\n",
         divide_end, abnormal_status},
        {"abc\n", zeros_until_quotient, domain_end, abnormal_status},
        {"inf\n", zeros_until_quotient, domain_end, abnormal_status},
        {"", zeros_until_quotient, domain_end, abnormal_status},
    };
    for (const auto& c : cases) {
        expect_runs(c);
    }
}

TEST(Arithdemo, ResultLinesBeforeTheTrapReachAFile) {
    const test_support::TemporaryDirectory directory;
    const std::string path = directory.in("out.txt");
    const auto result =
        test_support::run({.program = arithdemo(), .input = "1\n0\n", .stdout_path = path});
    std::ifstream file(path, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
    EXPECT_EQ(written,
              prompts + "\r\n1.00 + 0.00 = 1.00\r\n1.00 - 0.00 = 1.00\r\n1.00 * 0.00 = 0.00\r\n");
    EXPECT_EQ(result.err, divide_end);
    EXPECT_EQ(result.exit_code, abnormal_status);
}

// Rounding to extended precision and then to double differs from rounding once, visibly
// where the printed digits reach the last bit of the double. The expected digits were
// worked out in exact rational arithmetic; a one-step division would print
// 6021240675434155990000000.00 and a one-step sum 1806262858703438080.00.
TEST(Arithdemo, ResultsAreRoundedFirstToExtendedPrecision) {
    const auto quotient =
        test_support::run({.program = arithdemo(), .input = "1.26366425e+27\n209.867752\n"});
    EXPECT_TRUE(quotient.out.ends_with(" = 6021240675434157070000000.00\r\n")) << quotient.out;
    const auto sum =
        test_support::run({.program = arithdemo(), .input = "1.80626286e+18\n128.004105\n"});
    EXPECT_NE(sum.out.find(" = 1806262858703437820.00\r\n"), std::string::npos) << sum.out;
}

// The input is written to a file piece by piece and the program started from a shell on
// it, so that the test never holds the whole input in memory.
test_support::ProcessResult run_on_file(const std::string& path) {
    return test_support::run({.program = "/bin/sh",
                              .args = {"-c", "exec \"$0\" < \"$1\"", arithdemo(), path},
                              .kind = StdinKind::closed});
}

TEST(Arithdemo, HugeInputsNeitherHangNorGrowMemory) {
    const test_support::TemporaryDirectory directory;
    const std::string path = directory.in("huge_input.txt");
    {
        // 0.000...01e50000001 with fifty million zeros, then 2 with an exponent of a
        // thousand digits.
        std::ofstream file(path, std::ios::binary);
        file << "0.";
        const std::string zeros(1'000'000, '0');
        for (int i = 0; i < 50; ++i) {
            file << zeros;
        }
        file << "1e50000001\n2e-" << std::string(1000, '0') << "\n";
    }
    const auto huge = run_on_file(path);
    const auto small = test_support::run({.program = arithdemo(), .input = "1\n2\n"});
    EXPECT_EQ(huge.out, small.out);
    EXPECT_EQ(huge.exit_code, 0);
    EXPECT_LT(huge.max_rss_kb - small.max_rss_kb, 8 * 1024);
}

TEST(Arithdemo, AtATerminalPromptsBeforeWaitingAndShowsAnEmptyLine) {
    test_support::PtySession session(arithdemo(), {"LC_ALL=C"});
    ASSERT_TRUE(session.wait_for("Zahl 1 eingeben: "));
    EXPECT_TRUE(session.is_waiting_for_input());
    session.type("\n  \t\n");
    EXPECT_TRUE(session.is_waiting_for_input());
    session.type(" 3\n");
    ASSERT_TRUE(session.wait_for("Zahl 2 eingeben: "));
    EXPECT_EQ(session.output().find("Zahl 1"), session.output().rfind("Zahl 1"));
    session.type("4\n");
    EXPECT_EQ(session.wait_exit(), 0);
    // The echo of the answer ends its line; the format's own line break makes the empty
    // one.
    EXPECT_NE(session.output().find("Zahl 2 eingeben: 4\r\n\r\n3.00 + 4.00 = 7.00\r\n"
                                    "3.00 - 4.00 = -1.00\r\n3.00 * 4.00 = 12.00\r\n"
                                    "3.00 / 4.00 = 0.75\r\n"),
              std::string::npos)
        << session.output();
}

TEST(Arithdemo, AtATerminalTheSecondReadFailsAtThePendingCommaWithoutWaiting) {
    test_support::PtySession session(arithdemo(), {"LC_ALL=C"});
    ASSERT_TRUE(session.wait_for("Zahl 1 eingeben: "));
    session.type("3,5\n");
    // Nothing more is typed: the program must end on its own.
    EXPECT_EQ(session.wait_exit(), abnormal_status);
    EXPECT_NE(session.output().find("Zahl 1 eingeben: 3,5\r\nZahl 2 eingeben: \r\n"
                                    "3.00 + 0.00 = 3.00\r\n"),
              std::string::npos)
        << session.output();
    EXPECT_NE(session.output().find("Floating point error: Divide by 0.\r\n"
                                    "Abnormal program termination\r\n"),
              std::string::npos)
        << session.output();
}

// A terminal that leaves line feeds alone gets the CR from the program, on standard
// output and standard error alike; the echo of the typed line is the terminal's own LF.
TEST(Arithdemo, AtATerminalWithoutLineFeedTranslationBothStreamsWriteCrLf) {
    test_support::PtySession session(arithdemo(), {"LC_ALL=C"}, ONLCR);
    ASSERT_TRUE(session.wait_for("Zahl 1 eingeben: "));
    session.type("3,5\n");
    EXPECT_EQ(session.wait_exit(), abnormal_status);
    EXPECT_NE(session.output().find("Zahl 1 eingeben: 3,5\nZahl 2 eingeben: \r\n"
                                    "3.00 + 0.00 = 3.00\r\n"),
              std::string::npos)
        << session.output();
    EXPECT_TRUE(
        session.output().ends_with("Floating point error: Divide by 0.\r\n"
                                   "Abnormal program termination\r\n"))
        << session.output();
}

}  // namespace
