// sumdemo as a user meets it: three lines, 53 bytes, whatever its standard input is.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/process.h"
#include "tests/support/pty.h"

namespace {

using test_support::StdinKind;

const std::string expected_output = "Erster Summand: -20\r\nZweiter Summand: 40\r\nSumme: 20\r\n";

std::string sumdemo() {
    return test_support::program_path("SUMDEMO");
}

TEST(Sumdemo, PrintsItsThreeLinesAs53BytesWhateverItsInputAndArguments) {
    ASSERT_EQ(expected_output.size(), 53u);
    for (const StdinKind kind : {StdinKind::pipe, StdinKind::file, StdinKind::closed}) {
        const auto result = test_support::run_process(sumdemo(), "", {}, kind, {"1", "2"});
        EXPECT_EQ(result.out, expected_output);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.exit_code, 0);
    }
}

TEST(Sumdemo, ReportsAnOutputThatCannotBeWrittenAndFails) {
    const auto result = test_support::run_process_with_stdout(sumdemo(), "", "/dev/full");
    EXPECT_EQ(result.err, "Fehler: Die Ausgabe lie\xE1 sich nicht schreiben.\r\n");
    EXPECT_EQ(result.exit_code, 1);
}

TEST(Sumdemo, NeverWaitsAtATerminal) {
    test_support::PtySession session(sumdemo());
    EXPECT_EQ(session.wait_exit(), 0);
    // The terminal adds its own CR before each line feed.
    EXPECT_EQ(session.output(),
              "Erster Summand: -20\r\r\nZweiter Summand: 40\r\r\nSumme: 20\r\r\n");
}

}  // namespace
