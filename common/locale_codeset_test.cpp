#include "common/locale_codeset.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

using suite::LocaleCodeset;

TEST(LocaleCodeset, TheCLibrarysNamesAreTold) {
    const struct {
        const char* name;
        LocaleCodeset codeset;
    } cases[] = {
        {"UTF-8", LocaleCodeset::utf8},
        {"ISO-8859-1", LocaleCodeset::iso_8859_1},
        {"ISO-8859-15", LocaleCodeset::iso_8859_15},
        {"ANSI_X3.4-1968", LocaleCodeset::other},  // the "C" locale's
        {"ISO-8859-2", LocaleCodeset::other},
        {"ISO-8859-1 ", LocaleCodeset::other},
        {"utf8", LocaleCodeset::other},
        {"", LocaleCodeset::other},
    };
    for (const auto& expected : cases) {
        EXPECT_EQ(suite::classify_codeset(expected.name), expected.codeset) << expected.name;
    }
}

// LC_ALL for the duration of a test, and the "C" character type again after it.
class LocaleFromEnvironment : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const char* before = std::getenv("LC_ALL")) {
            saved_ = before;
        }
    }
    void TearDown() override {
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
    EXPECT_EQ(suite::codeset_from_environment(), LocaleCodeset::other);
    ::setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);
    EXPECT_EQ(suite::codeset_from_environment(), LocaleCodeset::unavailable);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
        GTEST_SKIP() << "this system has no C.UTF-8 locale";
    }
    std::setlocale(LC_CTYPE, "C");
    EXPECT_EQ(suite::codeset_from_environment(), LocaleCodeset::utf8);
}

}  // namespace
