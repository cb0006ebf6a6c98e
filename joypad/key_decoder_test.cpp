/*
 * Checks which keys a KeyDecoder gives for a byte string. Each table case feeds a fresh decoder
 * once, through decode, and compares the whole key list, so order, repeats and dropped bytes all
 * count. The last test instead keeps one decoder over several feeds, to pin the state it holds
 * between calls.
 */
#include "joypad/key_decoder.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace joypad {
namespace {

std::vector<Key> decode(std::string_view bytes) {
    KeyDecoder decoder;
    std::vector<Key> keys;
    decoder.feed(bytes, keys);
    return keys;
}

struct Case {
    const char* name;
    // Built from a literal without a length, so a zero byte in it would end the case's input
    // early.
    std::string bytes;
    std::vector<Key> keys;
};

class KeyDecoderTable : public testing::TestWithParam<Case> {};

TEST_P(KeyDecoderTable, Decodes) {
    EXPECT_EQ(decode(GetParam().bytes), GetParam().keys);
}

// In AltKeyTakesTheKey the literal is split because d is a hex digit: written together, \x1bd
// would be one escape, not ESC and d.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyDecoderTable,
    testing::Values(
        Case{"CsiArrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {Key::up, Key::down, Key::right, Key::left}},
        Case{"Ss3Arrows", "\x1bOA\x1bOD", {Key::up, Key::left}},
        Case{"ArrowsWithModifiers", "\x1b[1;5C\x1b[1;2A", {Key::right, Key::up}},
        Case{
            "Wasd",
            "wasdWASD",
            {Key::up, Key::left, Key::down, Key::right, Key::up, Key::left, Key::down, Key::right}},
        Case{"FireKeys",
             " jJkK\r\n",
             {Key::fire_1, Key::fire_1, Key::fire_1, Key::fire_2, Key::fire_2, Key::fire_2,
              Key::fire_2}},
        Case{"BothAndQuit",
             "bBqQ\x03\x04",
             {Key::both_fires, Key::both_fires, Key::quit, Key::quit, Key::quit, Key::quit}},
        Case{"FunctionKeysAndOthersAreDropped", "\x1b[15~\x1bOPx\x7f\x1b[2~", {}},
        Case{"HomePageUpEndPageDownAreTheCorners",
             "\x1b[H\x1bOH\x1b[1~\x1b[7~\x1b[5~\x1b[F\x1b[4~\x1b[6~\x1b[1;5H",
             {Key::up_left, Key::up_left, Key::up_left, Key::up_left, Key::up_right, Key::down_left,
              Key::down_left, Key::down_right, Key::up_left}},
        Case{"NumericKeypadDigits",
             "84627913",
             {Key::up, Key::left, Key::right, Key::down, Key::up_left, Key::up_right,
              Key::down_left, Key::down_right}},
        Case{"AltKeyTakesTheKey",
             "\x1b"
             "d",
             {Key::right}},
        Case{"EscapesInARowThenArrow", "\x1b\x1b\x1b[B", {Key::down}},
        Case{"BrokenSequenceStartsAfresh", "\x1b[1\x1b[A", {Key::up}}),
    [](const testing::TestParamInfo<Case>& case_info) {
        // googletest makes this part of the test's name, so it must be unique in the table and
        // free of spaces and punctuation.
        return std::string(case_info.param.name);
    });

// ESC [1;5D is cut after ESC and again inside its parameters. The q behind the final D shows that
// the decoder is back to plain keys within the same feed.
TEST(KeyDecoder, SequenceSplitAcrossReadsIsOneKey) {
    KeyDecoder decoder;
    std::vector<Key> keys;
    decoder.feed("\x1b", keys);
    decoder.feed("[1;", keys);
    EXPECT_TRUE(keys.empty());
    decoder.feed("5Dq", keys);
    EXPECT_EQ(keys, (std::vector<Key>{Key::left, Key::quit}));
}

}  // namespace
}  // namespace joypad
