// decdemo as a user meets it: seven lines, 52 bytes.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/process.h"

namespace {

using test_support::StdinKind;

std::string decdemo() {
    return test_support::program_path("decdemo");
}

TEST(Decdemo, PrintsBothDemonstrationsAs52Bytes) {
    // Each line feed the program prints arrives as CR LF, which the byte count includes: 27 bytes
    // for the first block, 25 for the second.
    const std::string expected =
        "b=a-- ergibt:\r\na=4\r\nb=5\r\n\r\nb=--a ergibt:\r\na=4\r\nb=4\r\n";
    ASSERT_EQ(expected.size(), 52u);
    // The argument and the input must change nothing, nor must a closed standard input.
    for (const StdinKind kind : {StdinKind::pipe, StdinKind::file, StdinKind::closed}) {
        const auto result =
            test_support::run({.program = decdemo(), .args = {"x"}, .input = "5\n", .kind = kind});
        EXPECT_EQ(result.out, expected);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.exit_code, 0);
    }
}

}  // namespace
