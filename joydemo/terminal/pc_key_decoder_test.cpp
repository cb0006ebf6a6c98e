/*
 * Checks PcKeyDecoder through its public calls with made-up bytes and times, so neither a terminal
 * nor real waiting is needed. Whole inputs go through decode_all, many of them in tables whose
 * names appear when a case fails; the tests of split input and time-outs call feed and expire
 * themselves. Expected keys are code page 437 codes, with 0 for a key that has none.
 */
#include "joydemo/terminal/pc_key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace joydemo {
namespace {

using std::chrono::milliseconds;
using Keys = std::vector<std::uint8_t>;

// Thanks to finish, an input that ends right after ESC or inside a sequence gives its key without
// any time passing.
DecodedKeys decode_all(std::string_view bytes, TextEncoding encoding = TextEncoding::utf8) {
    PcKeyDecoder decoder(encoding);
    DecodedKeys decoded;
    decoder.feed(bytes, milliseconds{0}, decoded);
    decoder.finish(decoded);
    return decoded;
}

TEST(PcKeyDecoder, EachKeyGivesItsPcCode) {
    struct Case {
        const char* name;
        std::string bytes;
        Keys keys;
    };
    // NUL is built by count, as a string made from a literal would stop before it. In C3 x the
    // broken character gives 0 and x is not lost with it. ESC P can also open a control string; it
    // counts as Alt+P here because nothing follows.
    const Case cases[] = {
        {"letter", "a", {'a'}},
        {"Enter", "\r", {13}},
        {"Backspace", "\x7f", {8}},
        {"Tab", "\t", {9}},
        {"Ctrl+A", "\x01", {1}},
        {"NUL (Ctrl+Space)", std::string(1, '\0'), {0}},
        {"umlaut in UTF-8", "\xc3\xa4", {0x84}},
        {"capital umlaut", "\xc3\x96", {0x99}},
        {"sharp s", "\xc3\x9f", {0xE1}},
        {"block glyph", "\xe2\x96\x88", {0xDB}},
        {"no such PC character", "\xe2\x82\xac", {0}},
        {"malformed UTF-8, then a letter", "\xc3x", {0, 'x'}},
        {"cursor up", "\x1b[A", {0}},
        {"cursor up, application mode", "\x1bOA", {0}},
        {"Ctrl+Right", "\x1b[1;5C", {0}},
        {"F5", "\x1b[15~", {0}},
        {"F1, SS3", "\x1bOP", {0}},
        {"F1, Linux console", "\x1b[[A", {0}},
        {"Shift+F1 with SS3 parameter", "\x1bO2P", {0}},
        {"Alt+x", "\x1bx", {0}},
        {"Alt+umlaut", "\x1b\xc3\xa4", {0}},
        {"Alt+P, a string's introducer alone", "\x1bP", {0}},
        {"Escape, then cursor up", "\x1b\x1b[A", {27, 0}},
        {"keys around a sequence", "a\x1b[Bb", {'a', 0, 'b'}},
        {"a sequence cut by a control byte", "\x1b[1\r", {0, 13}},
        {"lone Escape at the end", "\x1b", {27}},
    };
    for (const Case& c : cases) {
        const DecodedKeys decoded = decode_all(c.bytes);
        EXPECT_EQ(decoded.keys, c.keys) << c.name;
        EXPECT_EQ(decoded.break_requests, 0) << c.name;
    }
}

TEST(PcKeyDecoder, CtrlCIsTheBreakRequestAndNoKey) {
    // The literal is in two parts because a hex escape takes in every hex digit after it: \x03b
    // would be the single byte 0x3B.
    const DecodedKeys decoded = decode_all(
        "a\x03"
        "b");
    EXPECT_EQ(decoded.keys, (Keys{'a', 'b'}));
    EXPECT_EQ(decoded.break_requests, 1);
}

TEST(PcKeyDecoder, EachCtrlCCountsAndEscapeBeforeItStaysAKey) {
    EXPECT_EQ(decode_all("\x03\x03").break_requests, 2);
    // As plain Alt with a key this pair would give 0 and no break; a table row of its own, ahead
    // of the general one, gives 27 and the break.
    const DecodedKeys escape_then_break = decode_all("\x1b\x03");
    EXPECT_EQ(escape_then_break.keys, Keys{27});
    EXPECT_EQ(escape_then_break.break_requests, 1);
}

TEST(PcKeyDecoder, ATerminalsAnswerIsNoKey) {
    std::string past_limit;
    // The filler holds printable characters and Ctrl+C, so a decoder that let the rest of the
    // string through after the limit would show it by keys and break requests.
    while (past_limit.size() <= terminal::InputTokenizer::string_length_limit) {
        past_limit += "1b\x03";
    }
    struct Case {
        const char* name;
        std::string bytes;
        Keys keys;
    };
    const Case cases[] = {
        {"background colour, ST", "\x1b]11;rgb:1e1e/1e1e/1e1e\x1b\\", {}},
        {"background colour, BEL", "\x1b]11;rgb:1e1e/1e1e/1e1e\x07", {}},
        {"DCS", "\x1bP1$r0m\x1b\\", {}},
        {"APC", "\x1b_Gi=1;OK\x1b\\", {}},
        {"PM", "\x1b^1b\x1b\\", {}},
        {"SOS", "\x1bXs 1\x1b\\", {}},
        {"Ctrl+C in a body", "\x1bP\x03\x03\x1b\\", {}},
        {"past the limit", "\x1b_" + past_limit + "\x1b\\", {}},
        {"unterminated past the limit", "\x1b_" + past_limit, {}},
        {"keys around an answer", "a\x1b]11;rgb:0/0/0\x1b\\b", {'a', 'b'}},
    };
    for (const Case& c : cases) {
        const DecodedKeys decoded = decode_all(c.bytes);
        EXPECT_EQ(decoded.keys, c.keys) << c.name;
        EXPECT_EQ(decoded.break_requests, 0) << c.name;
    }
}

TEST(PcKeyDecoder, ASequenceSplitBetweenReadsIsOneKey) {
    PcKeyDecoder decoder(TextEncoding::utf8);
    DecodedKeys decoded;
    // One key comes in three reads and one letter in two: ESC, [1; and 5A give a single 0, and C3
    // BC is U+00FC, 0x81 in code page 437.
    decoder.feed("\x1b", milliseconds{0}, decoded);
    decoder.feed("[1;", milliseconds{10}, decoded);
    decoder.feed("5A\xc3", milliseconds{20}, decoded);
    decoder.feed("\xbc", milliseconds{30}, decoded);
    EXPECT_EQ(decoded.keys, (Keys{0, 0x81}));
    EXPECT_TRUE(decoder.idle());
}

TEST(PcKeyDecoder, ALoneEscapeIsTheEscapeKeyOnceItsTimeOutHasPassed) {
    PcKeyDecoder decoder(TextEncoding::utf8);
    DecodedKeys decoded;
    decoder.feed("\x1b", milliseconds{1000}, decoded);
    // The bound is exact: one millisecond before the time-out nothing comes, at the time-out
    // itself the key does.
    decoder.expire(milliseconds{1000} + PcKeyDecoder::escape_timeout - milliseconds{1}, decoded);
    EXPECT_EQ(decoded.keys, Keys{});
    decoder.expire(milliseconds{1000} + PcKeyDecoder::escape_timeout, decoded);
    EXPECT_EQ(decoded.keys, Keys{27});
    // What follows later is a key of its own.
    decoder.feed("[A", milliseconds{2000}, decoded);
    EXPECT_EQ(decoded.keys, (Keys{27, '[', 'A'}));
}

TEST(PcKeyDecoder, ASequenceCutShortCountsAsOneKeyAfterTheTimeOut) {
    PcKeyDecoder decoder(TextEncoding::utf8);
    DecodedKeys decoded;
    decoder.feed("\x1b[1;", milliseconds{0}, decoded);
    // The whole beginning becomes one key; its bytes [1; must not come out as characters.
    decoder.expire(PcKeyDecoder::escape_timeout, decoded);
    EXPECT_EQ(decoded.keys, Keys{0});
    EXPECT_TRUE(decoder.idle());
}

TEST(PcKeyDecoder, Latin1TerminalsSendOneBytePerLetter) {
    // Neither E4 nor DF waits for a continuation byte, as both would in UTF-8.
    EXPECT_EQ(decode_all("\xe4\xdf"
                         "a",
                         TextEncoding::latin1)
                  .keys,
              (Keys{0x84, 0xE1, 'a'}));
    // ESC and the letter are one Alt key, so no 0x84 follows the 0.
    EXPECT_EQ(decode_all("\x1b\xe4", TextEncoding::latin1).keys, Keys{0});
}

}  // namespace
}  // namespace joydemo
