/*
 * Holds joypad's terminal text to exact strings and widths, without a terminal. A PadState, a
 * ReaderStatus and a count of waiting keys go into status_line or short_status_line, and
 * fitted_status_line chooses between the two by the number of columns. Widths matter because the
 * state line is rewritten in place, and rewrite_hint counts rows back to the hint near the end of
 * the help.
 */
#include "joypad/status_view.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace joypad {
namespace {

// All twelve combinations must give one width: a shorter line written over a longer one would
// leave its tail on the screen. The buttons are opposites here, so both down at once is not tried.
TEST(StatusView, TheStateLineFitsFortyColumnsWhateverItShows) {
    std::size_t width = 0;
    for (const std::int16_t x : {std::int16_t{-axis_extreme}, std::int16_t{0}, axis_extreme}) {
        for (const bool fire : {false, true}) {
            for (const ReaderStatus reader : {ReaderStatus::waiting, ReaderStatus::reading}) {
                const std::string line = status_line(
                    {.x_value = x, .y_value = x, .fire_1 = fire, .fire_2 = !fire}, reader);
                EXPECT_LE(line.size(), 39u) << line;
                EXPECT_EQ(short_status_line(
                              {.x_value = x, .y_value = x, .fire_1 = fire, .fire_2 = !fire}, reader)
                              .size(),
                          short_status_width);
                if (width != 0) {
                    EXPECT_EQ(line.size(), width) << line;
                }
                width = line.size();
            }
        }
    }
    // The axis is shown on a scale where -32767 gives 1, 0 gives 128 and 32767 gives 255. Y is
    // left at its default, so it reads 128.
    EXPECT_EQ(status_line({.x_value = -axis_extreme, .fire_1 = true}, ReaderStatus::reading),
              "X   1 Y 128  F1 down F2 up    reading  ");
    EXPECT_EQ(short_status_line({.y_value = axis_extreme, .fire_2 = true}, ReaderStatus::waiting),
              "X128 Y255 1:up 2:dn no reader");
}

TEST(StatusView, KeysThatWaitForTheReaderTakeTheReadersPlaceAtTheSameWidth) {
    // The field is nine characters wide and its wording shrinks as the number grows: "3 waiting"
    // fills it, "12 waiting" would need ten and becomes "12 wait" with two spaces, and 12345
    // leaves no room even for " wait".
    for (const auto& [waiting, field] :
         std::vector<std::pair<std::size_t, std::string>>{{0, "reading  "},
                                                          {3, "3 waiting"},
                                                          {12, "12 wait  "},
                                                          {1234, "1234 wait"},
                                                          {12345, "many wait"}}) {
        const std::string line = status_line({}, ReaderStatus::reading, waiting);
        EXPECT_EQ(line.substr(line.size() - 9), field) << waiting;
        EXPECT_EQ(line.size(), status_line({}, ReaderStatus::reading).size());
        const std::string narrow = short_status_line({}, ReaderStatus::reading, waiting);
        EXPECT_EQ(narrow.substr(narrow.size() - 9), field) << waiting;
    }
}

TEST(StatusView, TheHelpFitsFortyColumnsBesideThePath) {
    const std::string help = help_text("/p", "joydemo");
    EXPECT_NE(help.find("JOYDEMO_DEVICE=/p joydemo\r\n"), std::string::npos);
    EXPECT_NE(help_text("/p", "build/bin/joydemo").find("JOYDEMO_DEVICE=/p build/bin/joydemo\r\n"),
              std::string::npos);
    // The keys in one column, their meanings in another.
    for (const char* line :
         {"  arrows, W A S D   push", "  Shift+arrows      one step", "  Home, PgUp        upper",
          "  End, PgDn         lower", "  Q                 quit"}) {
        EXPECT_NE(help.find(std::string("\n") + line), std::string::npos) << line;
    }
    for (std::size_t start = 0; start < help.size();) {
        const std::size_t end = help.find("\r\n", start);
        // This has to stop the test: with npos, end + 2 wraps round to 1 and the loop would never
        // finish.
        ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
        EXPECT_LE(end - start, 40u) << help.substr(start, end - start);
        start = end + 2;
    }
    EXPECT_NE(help.find(latch_hint), std::string::npos);
    EXPECT_LE(held_hint.size(), 39u);
    // The hint is the help's last line but a blank one, where the rewrite looks for it.
    EXPECT_TRUE(help.ends_with(std::string(latch_hint) + "\r\n\r\n"));
    // The cursor stands two rows below the hint, past the blank line. The sequence clears the
    // cursor's row, climbs two rows, writes the hint over the old one, clears what is left of
    // that, and returns to the first column below.
    EXPECT_EQ(rewrite_hint(held_hint, true),
              "\r\x1b[K\x1b[2A" + std::string(held_hint) + "\x1b[K\x1b[2B\r");
    EXPECT_EQ(rewrite_hint(held_hint, false), "\r\x1b[K" + std::string(held_hint) + "\r\n");
}

}  // namespace
// The command joypad shows for the second terminal can be copied as it stands.
TEST(StatusView, APathAShellWouldActOnIsShownQuoted) {
    // A single quote cannot stand inside single quotes, so the quoting is closed, an escaped quote
    // written, and the quoting opened again.
    const struct {
        const char* word;
        const char* shown;
    } cases[] = {
        {"/run/user/1000/joypad", "/run/user/1000/joypad"},
        {"build/release/bin/joydemo", "build/release/bin/joydemo"},
        {"/tmp/my pad", "'/tmp/my pad'"},
        {"/tmp/it's", "'/tmp/it'\\''s'"},
        {"/tmp/$HOME;rm", "'/tmp/$HOME;rm'"},
        {"/tmp/pad?[2J", "'/tmp/pad?[2J'"},
        {"", "''"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shell_word(c.word), c.shown) << c.word;
    }
    // The quotes begin after the equals sign: were the name quoted too, the shell would take the
    // word for a command, not an assignment.
    EXPECT_NE(help_text("/tmp/my pad", "joydemo").find("JOYDEMO_DEVICE='/tmp/my pad' joydemo\r\n"),
              std::string::npos);
}

// A line as wide as the terminal would wrap and no longer overwrite itself.
TEST(StatusView, TheStateLineFitsTheTerminalItIsShownOn) {
    const PadState state{.x_value = axis_extreme, .fire_2 = true};
    const std::string full = status_line(state, ReaderStatus::reading);
    const std::string narrow = short_status_line(state, ReaderStatus::reading);
    // The short line is 29 wide: at 30 columns it is shown whole, at 29 it is cut to 28 and at 10
    // to 9. An unknown width counts as wide enough.
    const struct {
        std::optional<int> columns;
        std::string line;
        bool help_wraps;
    } cases[] = {
        {std::nullopt, full, false},
        {help_width, full, false},
        {help_width - 1, narrow, true},
        {static_cast<int>(short_status_width) + 1, narrow, true},
        {static_cast<int>(short_status_width), narrow.substr(0, short_status_width - 1), true},
        {10, narrow.substr(0, 9), true},
        // Nothing left to cut to: it wraps whatever joypad does.
        {1, narrow, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fitted_status_line(state, ReaderStatus::reading, c.columns), c.line)
            << c.columns.value_or(-1);
        EXPECT_EQ(help_wraps(c.columns), c.help_wraps) << c.columns.value_or(-1);
    }
}

}  // namespace joypad
