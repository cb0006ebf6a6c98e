/*
 * Feeds byte strings through the real tokenizer and on into key_for, then compares the keys that
 * come out. The work is in keys_of, which collects the tokens first and translates them
 * afterwards; decode is its short form for input that arrives whole and then ends. The table of
 * cases goes through decode, while the split-read test calls keys_of itself to control where the
 * pieces break. A wrong result can therefore come from the tokenizer as well as from the binding
 * tables.
 */
#include "joypad/key_bindings.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <ostream>

namespace joypad {
namespace {

// The keys of `bytes` fed in the pieces given, all at one moment.
std::vector<Key> keys_of(std::initializer_list<std::string_view> pieces, bool input_ends = true) {
    // A fresh tokenizer for each call, so that an unfinished sequence in one case cannot reach
    // into the next.
    terminal::InputTokenizer tokenizer(terminal::InputEncoding::utf8);
    std::vector<terminal::Token> tokens;
    for (const std::string_view piece : pieces) {
        tokenizer.feed(piece, std::chrono::nanoseconds{0}, tokens);
    }
    // Without finish the tokenizer is not told that the input is over, so a caller can look at the
    // keys while a sequence is still open.
    if (input_ends) {
        tokenizer.finish(tokens);
    }
    std::vector<Key> keys;
    for (const terminal::Token& token : tokens) {
        // Tokens without a key leave no trace in the result. An empty vector therefore means that
        // nothing was bound, not that nothing was read.
        if (const auto key = key_for(token)) {
            keys.push_back(*key);
        }
    }
    return keys;
}

std::vector<Key> decode(std::string_view bytes) {
    return keys_of({bytes});
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores. The bytes come from string literals, so a NUL would cut them short, and a hex
// escape followed by a hex digit has to be split into two literals, as in the Alt case.
struct Case {
    const char* name;
    std::string bytes;
    std::vector<Key> keys;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// A failure then shows the case's name instead of raw escape bytes.
void PrintTo(const Case& binding, std::ostream* out) {
    *out << binding.name;
}

class KeyBindingTable : public testing::TestWithParam<Case> {};

TEST_P(KeyBindingTable, Decodes) {
    EXPECT_EQ(decode(GetParam().bytes), GetParam().keys);
}

// The number after the semicolon is 1 plus the modifier bits: 1 for Shift, 4 for Ctrl. So 1;6C
// carries 5, which includes Shift, and is a step, while 1;5C carries 4 and stays a plain right. In
// the same way 99;69u carries 68, which includes Ctrl, and quits, while 107;65u carries 64 and is
// just k. An event after the colon, as in 1:3, does not change the key, so a release decodes like
// its press.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyBindingTable,
    testing::Values(
        Case{"CsiArrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {Key::up, Key::down, Key::right, Key::left}},
        Case{"Ss3Arrows", "\x1bOA\x1bOD", {Key::up, Key::left}},
        Case{"ArrowsWithModifiers", "\x1b[1;5C\x1b[1;3A", {Key::right, Key::up}},
        // Shift makes a cursor key a step, in xterm's form (with other modifiers too, and
        // as a key report's press) and rxvt's; the corners stay corners.
        Case{"ShiftedArrowsStep",
             "\x1b[1;2A\x1b[1;2B\x1b[1;6C\x1b[1;2:1D\x1b[a\x1b[b\x1b[c\x1b[d\x1b[1;2H",
             {Key::step_up, Key::step_down, Key::step_right, Key::step_left, Key::step_up,
              Key::step_down, Key::step_right, Key::step_left, Key::up_left}},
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
        Case{"TheMiddleKeyAndCCentre",
             "5cC\x1b[E\x1bOE\x1b[1;2E",
             {Key::centre, Key::centre, Key::centre, Key::centre, Key::centre, Key::centre}},
        Case{"AltKeyTakesTheKey",
             "\x1b"
             "d",
             {Key::right}},
        Case{"EscapesInARowThenArrow", "\x1b\x1b\x1b[B", {Key::down}},
        Case{"BrokenSequenceStartsAfresh", "\x1b[1\x1b[A", {Key::up}},
        Case{"LinuxConsoleFunctionKeysAreDropped", "\x1b[[A\x1b[[D", {}},
        Case{"PrivateSequencesAreDropped", "\x1b[?1u\x1b[>1A", {}},
        // The kitty keyboard protocol with every key reported: press, repeat and release
        // alike, Shift, Alt and Caps Lock left aside.
        Case{"KeyReportsOfTextKeys",
             "\x1b[119u\x1b[97;1:2u\x1b[115;1:3u\x1b[100;2u\x1b[32u\x1b[106;3u\x1b[107;65u"
             "\x1b[13u\x1b[98u\x1b[99u\x1b[53u",
             {Key::up, Key::left, Key::down, Key::right, Key::fire_1, Key::fire_1, Key::fire_2,
              Key::fire_2, Key::both_fires, Key::centre, Key::centre}},
        Case{"KeyReportsOfCursorKeysAndCorners",
             "\x1b[1;1:3A\x1b[1;1:2D\x1b[5;1:3~\x1b[1;1:3H\x1b[8~\x1b[1;1:3E\x1b[57427~",
             {Key::up, Key::left, Key::up_right, Key::up_left, Key::down_left, Key::centre,
              Key::centre}},
        Case{
            "KeyReportsOfTheNumericKeypad",
            "\x1b[57407u\x1b[57401;129u\x1b[57406u\x1b[57404u\x1b[57419u\x1b[57422u"
            "\x1b[57414u",
            {Key::up, Key::down, Key::up_left, Key::centre, Key::up, Key::down_right, Key::fire_2}},
        Case{"KeyReportsWithCtrl",
             "\x1b[99;5u\x1b[100;5u\x1b[99;69u\x1b[122;5u\x1b[119;5u\x1b[113u\x1b[113;2u"
             "\x1b[92;5u",
             {Key::quit, Key::quit, Key::quit, Key::suspend, Key::quit, Key::quit,
              Key::quit_by_signal}},
        Case{"KeyReportsOfOtherKeysAreDropped",
             "\x1b[27u\x1b[9u\x1b[127u\x1b[57441;2u\x1b[57442;5:3u\x1b[3u\x1b[u\x1b[;5u",
             {}}),
    [](const testing::TestParamInfo<Case>& case_info) {
        return std::string(case_info.param.name);
    });

TEST(KeyBindings, SequenceSplitAcrossReadsIsOneKey) {
    EXPECT_TRUE(keys_of({"\x1b", "[1;"}, false).empty());
    // The whole sequence is fed again from its start. If the state were lost between pieces, the
    // last one alone would read as centre, right and quit instead of left and quit.
    EXPECT_EQ(keys_of({"\x1b", "[1;", "5Dq"}), (std::vector<Key>{Key::left, Key::quit}));
}

}  // namespace
}  // namespace joypad
