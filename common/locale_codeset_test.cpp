/*
 * Tests the charset rule on its own with a table of codeset names, then through the environment
 * with real locales. The second part changes LC_ALL and the process-wide locale, so it runs in a
 * fixture that puts the variable back and returns to the "C" character type.
 */
#include "common/locale_codeset.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

using suite::TerminalCharset;

// The name with a trailing space and the empty name show that nothing is trimmed or guessed: both
// fall through to the last case.
TEST(TerminalCharset, Utf8UnlessTheLocaleNamesASingleByteCodeset) {
    const struct {
        const char* codeset;
        std::size_t longest_character;
        TerminalCharset charset;
    } cases[] = {
        {"UTF-8", 6, TerminalCharset::utf8},
        {"ANSI_X3.4-1968", 1, TerminalCharset::utf8},  // the POSIX locale's
        {"EUC-JP", 3, TerminalCharset::utf8},          // no single byte a character
        {"ISO-8859-1", 1, TerminalCharset::latin1},
        {"ISO-8859-15", 1, TerminalCharset::latin1},
        {"ISO-8859-2", 1, TerminalCharset::other_single_byte},
        {"KOI8-R", 1, TerminalCharset::other_single_byte},
        {"ISO-8859-1 ", 1, TerminalCharset::other_single_byte},
        {"", 1, TerminalCharset::other_single_byte},
    };
    for (const auto& expected : cases) {
        EXPECT_EQ(suite::terminal_charset(expected.codeset, expected.longest_character),
                  expected.charset)
            << expected.codeset;
    }
}

// LC_ALL for the duration of a test, and the "C" character type again after it.
class LocaleFromEnvironment : public ::testing::Test {
  protected:
    void SetUp() override {
        // The value is copied, since a later `setenv` may invalidate the pointer from `getenv`.
        if (const char* before = std::getenv("LC_ALL")) {
            saved_ = before;
        }
    }
    void TearDown() override {
        // A variable that was unset is removed again and not left empty.
        if (saved_) {
            ::setenv("LC_ALL", saved_->c_str(), 1);
        } else {
            ::unsetenv("LC_ALL");
        }
        std::setlocale(LC_CTYPE, "C");
    }

  private:
    std::optional<std::string> saved_;
};

TEST_F(LocaleFromEnvironment, TheEnvironmentsCharacterTypeIsProbed) {
    ::setenv("LC_ALL", "C", 1);
    EXPECT_EQ(suite::terminal_charset_from_environment(), TerminalCharset::utf8);
    // A locale the system lacks leaves the POSIX one.
    ::setenv("LC_ALL", "xx_NOWHERE.ISO-8859-2", 1);
    // `setlocale` fails here and changes nothing, so the "C" type set by the call before stays in
    // force.
    EXPECT_EQ(suite::terminal_charset_from_environment(), TerminalCharset::utf8);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    // Asks the system directly whether it has the locale; `TearDown` runs after a skip too.
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
        GTEST_SKIP() << "this system has no C.UTF-8 locale";
    }
    // Undoes that query, so the function starts from "C".
    std::setlocale(LC_CTYPE, "C");
    EXPECT_EQ(suite::terminal_charset_from_environment(), TerminalCharset::utf8);
}

}  // namespace
