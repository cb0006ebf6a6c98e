// sumdemo as a user meets it: three lines, 53 bytes, whatever its standard input is.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/process.h"

namespace {

using test_support::StdinKind;

// sumdemo's format string holds only \n, so the \r before each one must come from the console
// output.
const std::string expected_output = "Erster Summand: -20\r\nZweiter Summand: 40\r\nSumme: 20\r\n";

std::string sumdemo() {
    return test_support::program_path("sumdemo");
}

TEST(Sumdemo, PrintsItsThreeLinesAs53BytesWhateverItsInputAndArguments) {
    // 21 + 21 + 11 bytes, each line's \r\n included; a mismatch ends the test before any run.
    ASSERT_EQ(expected_output.size(), 53u);
    for (const StdinKind kind : {StdinKind::pipe, StdinKind::file, StdinKind::closed}) {
        // The arguments must leave output and exit code unchanged.
        const auto result =
            test_support::run({.program = sumdemo(), .args = {"1", "2"}, .kind = kind});
        EXPECT_EQ(result.out, expected_output);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.exit_code, 0);
    }
}

}  // namespace
