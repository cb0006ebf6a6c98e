/*
 * Checks the version text that follows a program's name: its first and last lines and its
 * characters.
 */
#include "common/help_and_version.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HelpAndVersion, TheVersionLinesAfterTheNameAreOneAsciiTextOfWholeLines) {
    const std::string text = suite::version_after_name();
    EXPECT_TRUE(text.starts_with(" (joydemo suite) " SUITE_VERSION "\n")) << text;
    EXPECT_TRUE(text.ends_with("\nLizenz: MIT.\n")) << text;
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 are negative and fail too.
        EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << static_cast<int>(c);
    }
}

}  // namespace
