/*
 * Checks what the status line writes to the terminal: nothing while the picture is unchanged, the
 * line when its text differs, and the hint before it when the key scheme changes. Expected lines
 * are built with the same text functions that the code calls, so these tests are about when and in
 * what order text is written, not its wording. Each step depends on what earlier updates left in
 * the object.
 */
#include "joypad/shown_status.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "joypad/status_view.h"

namespace joypad {
namespace {

// The terminal's side: every write, in order.
class ShownStatusTest : public ::testing::Test {
  protected:
    std::vector<std::string> update(const PadState& sent, bool reading = false,
                                    KeyScheme scheme = KeyScheme::latched, bool repaint = false,
                                    std::optional<int> columns = 80) {
        std::vector<std::string> written;
        status.update(sent, reading, 0, scheme, repaint, columns,
                      [&written](const std::string& text) { written.push_back(text); });
        return written;
    }
    // Starts on the scheme that update passes by default, so no hint is written unless a test
    // changes it.
    ShownStatus status{KeyScheme::latched};
};

TEST_F(ShownStatusTest, WritesTheLineOnlyWhenItChanges) {
    const PadState rest{};
    const std::string line = "\r" + status_line(rest, ReaderStatus::waiting) + "\x1b[J\r";
    EXPECT_EQ(update(rest), std::vector<std::string>{line});
    EXPECT_TRUE(update(rest).empty());
    const std::vector<std::string> reading = update(rest, true);
    EXPECT_EQ(reading, std::vector<std::string>{"\r" + status_line(rest, ReaderStatus::reading) +
                                                "\x1b[J\r"});
    EXPECT_EQ(update({.fire_1 = true}, true).size(), 1u);
    // The same state on a terminal made narrow is another line.
    EXPECT_EQ(update({.fire_1 = true}, true, KeyScheme::latched, false, 30),
              std::vector<std::string>{
                  "\r" + short_status_line({.fire_1 = true}, ReaderStatus::reading) + "\x1b[J\r"});
}

TEST_F(ShownStatusTest, ARepaintWritesTheSameLineAgain) {
    const std::vector<std::string> first = update({});
    // The repaint forgets the line last written, so equal text counts as changed; the update after
    // it is back to comparing.
    EXPECT_EQ(update({}, false, KeyScheme::latched, true), first);
    EXPECT_TRUE(update({}).empty());
}

// One way the terminal can stand when the scheme changes, and whether the hint then goes over the
// help's own line.
struct HintCase {
    const char* name;
    bool repaint_before;
    std::optional<int> columns;
    bool hint_in_place;
};

class HintRewrite : public ::testing::TestWithParam<HintCase> {};

// The hint goes over the help's last line only while that line is surely two rows up.
TEST_P(HintRewrite, FollowsTheSchemeAndWhereTheHelpIs) {
    const HintCase& c = GetParam();
    ShownStatus status(KeyScheme::latched);
    std::vector<std::string> written;
    const auto sink = [&written](const std::string& text) { written.push_back(text); };
    // Same scheme as at the start, so this writes no hint; its repaint flag, when set, marks the
    // help as moved for good.
    status.update({}, false, 0, KeyScheme::latched, c.repaint_before, c.columns, sink);
    written.clear();
    status.update({}, false, 0, KeyScheme::held, false, c.columns, sink);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0], rewrite_hint(held_hint, c.hint_in_place));
    // The line after the hint is written anew, though it did not change.
    EXPECT_EQ(written[1],
              "\r" + fitted_status_line({}, ReaderStatus::waiting, c.columns) + "\x1b[J\r");
    written.clear();
    status.update({}, false, 0, KeyScheme::held, false, c.columns, sink);
    EXPECT_TRUE(written.empty());
}

// help_width is 40: at 40 columns the help keeps its rows, at 39 its widest line wraps. An unknown
// width counts as wide enough.
INSTANTIATE_TEST_SUITE_P(ShownStatus, HintRewrite,
                         ::testing::Values(HintCase{"InPlace", false, 80, true},
                                           HintCase{"WidthUnknown", false, std::nullopt, true},
                                           HintCase{"AfterAStop", true, 80, false},
                                           HintCase{"HelpWrapped", false, help_width - 1, false},
                                           HintCase{"HelpJustFits", false, help_width, true}),
                         [](const ::testing::TestParamInfo<HintCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

}  // namespace
}  // namespace joypad
