// Reading a word into a fixed buffer, and the bounded string helpers namedemo joins with.
#include "exercises/console/words.h"

#include <gtest/gtest.h>

#include <string>

#include "exercises/console/text.h"

namespace {

using console::Input;

TEST(ReadWord, TakesBytesUpToWhiteSpaceAndCutsAt21) {
    struct Case {
        std::string input;
        bool read;
        std::string word;
        int pending;
    };
    // 21 letters and the NUL fill the 22-byte buffer exactly, so one letter more must be cut.
    const std::string name_21 = "ABCDEFGHIJKLMNOPQRSTU";
    // The pending byte shows that a cut word is consumed to its end, even with 5000 bytes too
    // many. The byte 0x1A ends the input, so "ns" behind it is never read.
    const Case cases[] = {
        {"Hans Meier", true, "Hans", ' '},
        {" \t\r\n\n\v\fHans\n", true, "Hans", '\n'},
        {"J\x81rgen\tGro\xE1", true, "J\x81rgen", '\t'},
        {"\xFF\x80\xE1", true, "\xFF\x80\xE1", Input::end},
        {name_21 + " x", true, name_21, ' '},
        {name_21 + "VWXYZ x", true, name_21, ' '},
        {name_21 + std::string(5000, 'V') + "\nx", true, name_21, '\n'},
        {"Ha\x1Ans", true, "Ha", Input::end},
        {"", false, "start", Input::end},
        {" \n \n\t", false, "start", Input::end},
    };
    for (const auto& c : cases) {
        Input input(c.input);
        // This text is still there after a failed read, which proves that the buffer was left
        // alone.
        char word[22] = "start";
        EXPECT_EQ(console::read_word(input, word), c.read) << c.input.substr(0, 30);
        EXPECT_EQ(std::string(word), c.word) << c.input.substr(0, 30);
        EXPECT_EQ(input.peek(), c.pending) << c.input.substr(0, 30);
    }
}

TEST(ReadWord, ANulByteIsPartOfTheWordAndEndsTheStoredString) {
    // The length is given because a string built from the literal alone would stop at the NUL
    // byte.
    const std::string bytes("Ha\0ns Meier", 11);
    Input input(bytes);
    char word[22] = {};
    ASSERT_TRUE(console::read_word(input, word));
    EXPECT_EQ(console::text_length(word), 2u);
    EXPECT_EQ(input.peek(), ' ');
}

TEST(Text, AppendNeverPassesTheBufferAndCompareSeesCase) {
    // Seven characters and the NUL fit: 4 for "Hans", 1 for the blank, and 2 of "Meier".
    char full[8] = {};
    console::append_text(full, "Hans");
    console::append_text(full, " ");
    console::append_text(full, "Meier");
    EXPECT_EQ(std::string(full), "Hans Me");
    EXPECT_EQ(console::text_length(full), 7u);

    EXPECT_TRUE(console::same_text("Hans", "Hans"));
    EXPECT_FALSE(console::same_text("Hans", "hans"));
    EXPECT_FALSE(console::same_text("Hans", "Hansi"));
    EXPECT_TRUE(console::same_text("", ""));
}

}  // namespace
