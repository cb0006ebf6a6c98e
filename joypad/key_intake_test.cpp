/*
 * Drives read_goes_on and take_key_bytes in memory, with no terminal and no real signals. A table
 * of byte strings goes through a fresh tokenizer and fresh controls, and a lambda records the
 * signals asked for. A last test keeps one tokenizer and one set of controls across reads, then
 * looks at the stick through next_play.
 */
#include "joypad/key_intake.h"

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace joypad {
namespace {

using std::chrono::milliseconds;

TEST(KeyIntake, OnlyTheTerminalsEndOrAFailureForGoodEndsTheLoop) {
    EXPECT_TRUE(read_goes_on(5, 0));
    // Zero ends the loop whatever the error; errno counts only when the count is negative.
    EXPECT_FALSE(read_goes_on(0, 0));
    EXPECT_TRUE(read_goes_on(-1, EINTR));
    EXPECT_TRUE(read_goes_on(-1, EAGAIN));
    EXPECT_FALSE(read_goes_on(-1, EIO));
}

struct IntakeCase {
    const char* name;
    // Passed on as a string_view made from a C string, so a zero byte would end the input early.
    const char* bytes;
    bool goes_on;
    // Compared whole, so order and number count: Ctrl+Z's press followed by its release (event 3)
    // must give one SIGTSTP, not two.
    std::vector<int> job_signals;
};

class KeyIntakeCases : public ::testing::TestWithParam<IntakeCase> {};

TEST_P(KeyIntakeCases, TakesTheKeysAndTheirCommands) {
    const IntakeCase& c = GetParam();
    terminal::InputTokenizer tokenizer(terminal::InputEncoding::utf8);
    PacedControls controls(LatchTimes{});
    std::vector<int> sent;
    EXPECT_EQ(take_key_bytes(c.bytes, tokenizer, controls, milliseconds{10},
                             [&sent](int signal_number) { sent.push_back(signal_number); }),
              c.goes_on);
    EXPECT_EQ(sent, c.job_signals);
}

INSTANTIATE_TEST_SUITE_P(
    KeyIntake, KeyIntakeCases,
    ::testing::Values(IntakeCase{"AStickKey", "d", true, {}}, IntakeCase{"Q", "q", false, {}},
                      IntakeCase{"CtrlC", "\x03", false, {}},
                      IntakeCase{"CtrlD", "\x04", false, {}},
                      IntakeCase{"CtrlZReported", "\x1b[122;5u\x1b[122;5:3u", true, {SIGTSTP}},
                      IntakeCase{"CtrlBackslashReported", "\x1b[92;5u", true, {SIGQUIT}},
                      // Every key of one read is taken, also after the one that quits.
                      IntakeCase{"QuitThenStop", "q\x1b[122;5u", false, {SIGTSTP}}),
    [](const ::testing::TestParamInfo<IntakeCase>& param_info) {
        // GoogleTest needs these names unique and made of letters and digits.
        return std::string(param_info.param.name);
    });

TEST(KeyIntake, TheKeysMoveTheStick) {
    terminal::InputTokenizer tokenizer(terminal::InputEncoding::utf8);
    PacedControls controls(LatchTimes{});
    // FAIL returns from the lambda only; the test is marked failed but runs on.
    const auto no_signal = [](int) { FAIL() << "no job signal was asked for"; };
    // Played as they come while nobody reads (paced_controls.h).
    ASSERT_TRUE(take_key_bytes("d", tokenizer, controls, milliseconds{10}, no_signal));
    EXPECT_EQ(controls.next_play(milliseconds{10}, false, false).state,
              (PadState{.x_value = axis_extreme}));
    // An arrow split across two reads is one key.
    ASSERT_TRUE(take_key_bytes("\x1b[", tokenizer, controls, milliseconds{20}, no_signal));
    // The tokenizer must hold ESC [ past the first call's expire; D then completes cursor left,
    // which brings the stick from the right back to the middle.
    ASSERT_TRUE(take_key_bytes("D", tokenizer, controls, milliseconds{21}, no_signal));
    EXPECT_EQ(controls.next_play(milliseconds{21}, false, false).state, PadState{});
}

}  // namespace
}  // namespace joypad
