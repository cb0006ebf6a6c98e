// The text-mode input over its in-memory stand-in: CR and 0x1A, the chunks of 512
// bytes, and what discarding does at a terminal and in a file.
#include "exercises/console/input.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "exercises/console/words.h"

namespace {

using console::Input;

// Feeds byte strings to an `Input` through its in-memory constructor and compares what comes out
// with literal tables or a byte-by-byte reference. Some tests drain the stream here, by a peek and
// an advance for each byte; the others step through it by hand or with the word reader, to see
// what stays pending. `Input` keeps only a view of its bytes, so every test holds them in a
// literal or a named string that outlives it.
std::string all_of(Input& input) {
    std::string text;
    for (int byte = input.peek(); byte != Input::end; byte = input.peek()) {
        // A byte arrives as 0 to 255, so 0xFF is told apart from `end` (-1) before the cast turns
        // it back into a `char`.
        text.push_back(static_cast<char>(byte));
        input.advance();
    }
    return text;
}

TEST(Input, DropsEveryCrAndEndsAtTheFirst0x1A) {
    struct Case {
        std::string bytes;
        std::string read;
    };
    // With 511 letters the CR is the 512th byte and 0x1A opens the second chunk. The 1000 CRs
    // leave the first chunk empty after filtering, which must not pass for the end. Literals are
    // split after `\x1A` where a hex digit follows, or the escape would swallow it; the NUL case
    // needs its explicit length.
    const Case cases[] = {
        {"", ""},
        {"ab\r\ncd\r", "ab\ncd"},
        {"\r\r\r", ""},
        {"ab\x1A"
         "cd\x1A",
         "ab"},
        {"\x1A", ""},
        {std::string(511, 'a') + "\r\x1A"
                                 "b",
         std::string(511, 'a')},
        {std::string(512, 'a') + "\x1A" + std::string(600, 'b'), std::string(512, 'a')},
        {std::string(1000, '\r') + "x", "x"},
        {std::string("\0\xFF\x80", 3), std::string("\0\xFF\x80", 3)},
    };
    for (const auto& c : cases) {
        Input input(c.bytes);
        EXPECT_EQ(all_of(input), c.read) << "input of " << c.bytes.size() << " bytes";
        // The end is lasting: taking a byte there does nothing, and a second peek gives `end`
        // again.
        EXPECT_EQ(input.peek(), Input::end);
        input.advance();
        EXPECT_EQ(input.peek(), Input::end);
    }
}

// Each chunk is filtered as a whole: what lies at its edges must come out as it would
// byte by byte.
TEST(Input, FiltersCrAnd0x1AAtEveryChunkEdge) {
    const std::string a511(511, 'a');
    const std::string a512(512, 'a');
    struct Case {
        std::string bytes;
        std::string read;
    };
    // In the last case offset 1023 is the final byte of the second chunk (512 to 1023), so a CR
    // there tests the closing edge; two of the 2000 bytes are CRs and 1998 remain.
    const Case cases[] = {
        {a511 + "\r\nb", a511 + "\nb"},  // CR LF split across two chunks
        {a512 + "\r\nb", a512 + "\nb"},  // CR first in the second chunk
        {"\r" + a511 + "\rb", a511 + "b"},
        {a511 + "\x1A" + "b", a511},
        {a512 + "\r\x1A" + "b", a512},
        {"ab\x1A\rcd", "ab"},
        {a511 + "\r" + std::string(512, '\r') + "\rb", a511 + "b"},  // a chunk of only CRs
        {std::string(2000, 'x').replace(100, 1, "\r").replace(1023, 1, "\r"),
         std::string(1998, 'x')},
    };
    for (const auto& c : cases) {
        // A terminal read also stops after a line feed, so the same bytes are cut at other places,
        // yet the drained text must be equal.
        for (const auto source : {Input::Source::file, Input::Source::terminal}) {
            Input input(c.bytes, source);
            EXPECT_EQ(all_of(input), c.read) << "input of " << c.bytes.size() << " bytes";
        }
    }
    // Every other byte a CR, over several chunks.
    std::string spread;
    std::string kept;
    // The 1400 bytes fill two chunks and part of a third; 512 being even, each chunk begins with a
    // digit.
    for (int i = 0; i < 700; ++i) {
        spread += static_cast<char>('0' + i % 10);
        spread += '\r';
        kept += static_cast<char>('0' + i % 10);
    }
    Input input(spread);
    EXPECT_EQ(all_of(input), kept);
}

// Text mode as the rule says it, one byte at a time.
std::string text_mode_reference(const std::string& bytes) {
    std::string read;
    for (const char byte : bytes) {
        if (byte == '\x1A') {
            break;
        }
        if (byte != '\r') {
            read.push_back(byte);
        }
    }
    return read;
}

TEST(Input, AnyMixOfCrsAgreesWithTheByteByByteRule) {
    // The fixed seed gives the same bytes on every run, so a reported round can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        // From no CR to nearly all CRs, now and then a 0x1A.
        const auto cr_share = static_cast<unsigned>(round % 10);
        std::string bytes(random() % 3000, 'a');
        for (char& byte : bytes) {
            // With a share of 3, draws 0 to 299 become CRs, about 30 percent. The share stops at
            // 9, so draw 999 is never taken by the CRs and ends the input about once in a thousand
            // bytes.
            const auto draw = static_cast<unsigned>(random() % 1000);
            byte = draw < cr_share * 100 ? '\r'
                   : draw == 999         ? '\x1A'
                                         : static_cast<char>('a' + draw % 26);
        }
        Input input(bytes);
        ASSERT_EQ(all_of(input), text_mode_reference(bytes)) << "round " << round;
    }
}

TEST(Input, ReadyBytesAreThePendingOnesOfTheChunk) {
    Input input(std::string_view("ab\r\ncd"));
    EXPECT_TRUE(input.ready().empty());  // nothing read yet
    EXPECT_EQ(input.peek(), 'a');
    const auto ready = input.ready();
    EXPECT_EQ(std::string(ready.begin(), ready.end()), "ab\ncd");
    // Counts are in filtered bytes: 3 takes "ab" and the line feed, as the CR is already gone. The
    // 2 below takes exactly what is left, since `advance_by` has no check of its own.
    input.advance_by(3);
    EXPECT_EQ(input.peek(), 'c');
    input.advance_by(2);
    EXPECT_TRUE(input.ready().empty());
    EXPECT_EQ(input.peek(), Input::end);
}

TEST(Input, PendingByteStaysUntilTakenAcrossChunkBoundaries) {
    // The "x" is the last byte of the first chunk and "y" the first of the second, so the peek
    // after the advance has to refill.
    const std::string bytes = std::string(511, ' ') + "xy";
    Input input(bytes);
    console::skip_white_space(input);
    EXPECT_EQ(input.peek(), 'x');
    EXPECT_EQ(input.peek(), 'x');
    input.advance();
    EXPECT_EQ(input.peek(), 'y');
}

TEST(Input, DiscardAtATerminalDropsTheRestOfTheLineAndWaitsForTheNext) {
    struct Case {
        std::string typed;
        std::string second_word;
    };
    // The 1506-byte line takes three reads, so discarding must read on until it meets the line
    // feed. Without any line feed it stops at the end of the input.
    const Case cases[] = {
        {"Hans Meier\nPeter\n", "Peter"},
        {"Hans\nPeter\n", "Peter"},
        {"Hans " + std::string(1500, 'x') + "\nPeter\n", "Peter"},
        {"Hans" + std::string(508, 'x') + "\nPeter\n", "Peter"},  // line feed in a chunk of its own
        {"Hans Meier", ""},
    };
    for (const auto& c : cases) {
        Input input(c.typed, Input::Source::terminal);
        char word[22] = {};
        ASSERT_TRUE(console::read_word(input, word));
        input.discard_pending();
        char second[22] = {};
        // The result is not checked because the last case has no second word; the zero-filled
        // array then compares as "".
        console::read_word(input, second);
        EXPECT_EQ(std::string(second), c.second_word) << c.typed.substr(0, 20);
    }
}

TEST(Input, AUtf8TerminalGivesCodePage437BytesAndAQuestionMarkForTheRest) {
    struct Case {
        std::string typed;
        std::string read;
    };
    // The arrow, the circle and the note exist in code page 437 only at 0x1A, 0x0A and 0x0D;
    // passed on as such they would act as end, line feed and CR. With 511 letters the lead byte
    // 0xC3 closes a chunk, so the decoder must carry it over: 0xBC completes it, while "x" yields
    // "?" and "x".
    const Case cases[] = {
        {"J\xC3\xBCrgen Gro\xC3\x9F\n", "J\x81rgen Gro\xE1\n"},
        {"\xC3\x84\xC3\x96\xC3\x9C\xE2\x96\x91\n", "\x8E\x99\x9A\xB0\n"},
        {"\xE2\x82\xAC \xF0\x9F\x98\x80\n", "? ?\n"},         // no code page 437 form
        {"\xE2\x86\x92\xE2\x97\x99\xE2\x99\xAA\n", "???\n"},  // only control bytes
        {"\xC3x\xFF\x80\xC3\n", "?x???\n"},                   // malformed
        {"\xC3\r\n", "?\n"},
        {std::string(511, 'a') + "\xC3\xBC\n", std::string(511, 'a') + "\x81\n"},
        {std::string(511, 'a') + "\xC3x\n", std::string(511, 'a') + "?x\n"},
        {"ab\x1A"
         "cd\n",
         "ab"},
    };
    for (const auto& c : cases) {
        Input input(c.typed, Input::Source::utf8_terminal);
        EXPECT_EQ(all_of(input), c.read) << c.typed.substr(0, 20);
    }
}

// The counterpart of the terminal test: the rest of the first line survives, so the next word is
// "Meier" and not "Peter".
TEST(Input, DiscardInAFileChangesNothing) {
    Input input("Hans Meier\nPeter\n");
    char word[22] = {};
    ASSERT_TRUE(console::read_word(input, word));
    input.discard_pending();
    ASSERT_TRUE(console::read_word(input, word));
    EXPECT_EQ(std::string(word), "Meier");
}

}  // namespace
