/*
 * Tests the version texts, the conversion of code page 437 text for each kind of stream, and the
 * reading of a descriptor's form. The conversion tests go through the helper written, which sends
 * a text into a pipe under a form given by hand, so no terminal or locale is needed for them. The
 * last test uses a real pipe and a pseudo terminal instead, and changes the terminal's modes
 * between two readings.
 */
#include "common/help_and_version.h"

#include <gtest/gtest.h>

#include <string>

#include <termios.h>
#include <unistd.h>

#include "common/unique_fd.h"
#include "tests/support/pseudo_terminal.h"

namespace {

using cp437::TerminalEncoding;
using suite::Language;
using suite::TextForm;

TEST(HelpAndVersion, TheVersionTextIsOneInEachLanguageButForItsLicenceLine) {
    const struct {
        Language language;
        const char* licence_line;
    } cases[] = {{Language::german, "\nLizenz: MIT.\n"}, {Language::english, "\nLicense: MIT.\n"}};
    for (const auto& expected : cases) {
        const std::string text = suite::version_after_name(expected.language);
        EXPECT_TRUE(text.starts_with(" (joydemo suite) " SUITE_VERSION
                                     "\nCopyright (C) 2026 The joydemo suite authors\n"))
            << text;
        EXPECT_TRUE(text.ends_with(expected.licence_line)) << text;
        // Printable ASCII and line feeds only, so the text is the same bytes in code page 437,
        // Latin-1 and UTF-8.
        for (const char c : text) {
            EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << static_cast<int>(c);
        }
    }
}

// What write_text sends for `form`, read back through a pipe.
std::string written(std::string_view cp437_text, const TextForm& form) {
    int ends[2];
    if (::pipe(ends) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    const suite::UniqueFd reading(ends[0]);
    {
        // The writing end closes with this block. The loop below ends when read returns 0, which a
        // pipe gives only once no writing end is open. Nothing reads until then, so the converted
        // text must fit the pipe's capacity, or write_text would block.
        const suite::UniqueFd writing(ends[1]);
        EXPECT_TRUE(suite::write_text(writing.get(), cp437_text, form));
    }
    std::string out;
    char buffer[256];
    for (ssize_t n; (n = ::read(reading.get(), buffer, sizeof buffer)) > 0;) {
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

TEST(HelpAndVersion, TextReachesATerminalInItsEncodingAndAFileAsCodePage437WithCrLf) {
    // The help's umlauts, the sharp s of the lost output, and a glyph Latin-1 lacks.
    constexpr std::string_view text = "Ger\x84t, d\x81rfen, lie\xE1 \x01\n";
    // Traced for two bytes: 0xE1 is U+00DF, so C3 9F in UTF-8 and DF in Latin-1; 0x01 is U+263A,
    // so E2 98 BA in UTF-8 and a question mark in Latin-1. The file case keeps both bytes as they
    // are.
    const struct {
        const char* what;
        TextForm form;
        std::string expected;
    } cases[] = {
        {"a UTF-8 terminal that adds the CR itself",
         {.terminal = true,
          .terminal_adds_carriage_return = true,
          .encoding = TerminalEncoding::utf8},
         "Ger\xC3\xA4t, d\xC3\xBCrfen, lie\xC3\x9F \xE2\x98\xBA\n"},
        {"a Latin-1 terminal that passes bytes unchanged",
         {.terminal = true,
          .terminal_adds_carriage_return = false,
          .encoding = TerminalEncoding::latin1},
         "Ger\xE4t, d\xFCrfen, lie\xDF ?\r\n"},
        {"a file or a pipe, whatever the locale",
         {.terminal = false,
          .terminal_adds_carriage_return = false,
          .encoding = TerminalEncoding::latin1},
         "Ger\x84t, d\x81rfen, lie\xE1 \x01\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(written(text, c.form), c.expected) << c.what;
    }
}

TEST(HelpAndVersion, ALongTextGoesOutWholePastTheBuffer) {
    // Each byte becomes two, 20000 in all, against a buffer of 4096. It is sent whenever fewer
    // than 4 bytes are free, here at 4094, so the text takes five writes.
    const std::string text(10000, '\x84');
    std::string expected;
    for (std::size_t i = 0; i < text.size(); ++i) {
        expected += "\xC3\xA4";
    }
    EXPECT_EQ(written(text, {.terminal = true, .encoding = TerminalEncoding::utf8}), expected);
}

TEST(HelpAndVersion, TheFormOfADescriptorIsTakenFromItsModes) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const suite::UniqueFd reading(ends[0]);
    const suite::UniqueFd writing(ends[1]);
    EXPECT_FALSE(TextForm::of(writing.get()).terminal);

    const test_support::TerminalEnds pseudo_terminal = test_support::open_terminal();
    const suite::UniqueFd& terminal = pseudo_terminal.terminal;
    termios modes{};
    ASSERT_EQ(::tcgetattr(terminal.get(), &modes), 0);
    // ONLCR acts only while OPOST is on, so both are set to make the terminal add the carriage
    // return.
    modes.c_oflag |= OPOST | ONLCR;
    ASSERT_EQ(::tcsetattr(terminal.get(), TCSANOW, &modes), 0);
    const TextForm cooked = TextForm::of(terminal.get());
    EXPECT_TRUE(cooked.terminal);
    EXPECT_TRUE(cooked.terminal_adds_carriage_return);
    // OPOST stays on: clearing ONLCR alone must be enough to change the form.
    modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
    ASSERT_EQ(::tcsetattr(terminal.get(), TCSANOW, &modes), 0);
    const TextForm raw = TextForm::of(terminal.get());
    EXPECT_TRUE(raw.terminal);
    EXPECT_FALSE(raw.terminal_adds_carriage_return);
}

}  // namespace
