/*
 * Feeds byte strings to the tokenizer and compares the tokens, turned into short words, with the
 * expected ones. Tables of cases go through tokens_of, which feeds everything at once and then
 * finishes. The tests about splits and pauses drive a tokenizer by hand with made-up times, and
 * ask idle whether something still waits. Where a word shows too little, as for parameters, key
 * events and truncation, the token itself is examined.
 */
#include "common/terminal/input_tokenizer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace terminal {
namespace {

using std::chrono::milliseconds;
using Words = std::vector<std::string>;

// The letters are the ones the tokenizer accepts as introducers. The default word is expected
// nowhere, so a wrong final_byte shows up as a failed comparison.
std::string string_name(char introducer) {
    switch (introducer) {
        case ']':
            return "OSC";
        case 'P':
            return "DCS";
        case '_':
            return "APC";
        case '^':
            return "PM";
        case 'X':
            return "SOS";
        default:
            return "string?";
    }
}

// A token as a short word, so that a case reads like what a terminal sends.
std::string word(const Token& token) {
    // "U+", at most eight hex digits and the NUL take 11 bytes, so any code fits.
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(token.code));
    switch (token.kind) {
        case TokenKind::character:
            // Space and DEL lie just outside this range and are written as codes, since they could
            // not be seen in a failure message.
            return token.code >= 0x21 && token.code < 0x7F ? std::string(1, char(token.code))
                                                           : std::string(code);
        case TokenKind::escape_key:
            return "Esc";
        case TokenKind::alt:
            return "Alt+" + std::string(code);
        // The final byte goes after the body, in the order it was sent: ESC [ 1 ; 5 C reads "CSI
        // 1;5C".
        case TokenKind::csi:
            return "CSI " + std::string(token.body()) + token.final_byte;
        case TokenKind::ss3:
            return "SS3 " + std::string(token.body()) + token.final_byte;
        case TokenKind::broken_sequence:
            return "broken";
        case TokenKind::control_string:
            return string_name(token.final_byte) + " " + std::string(token.body());
    }
    return "?";
}

Words words(const std::vector<Token>& tokens) {
    Words out;
    for (const Token& token : tokens) {
        out.push_back(word(token));
    }
    return out;
}

// With a single feed at time 0 no time-out plays a part: what is still open is closed by finish,
// as at the end of the input.
std::vector<Token> tokens_of(std::string_view bytes, InputEncoding encoding = InputEncoding::utf8) {
    InputTokenizer tokenizer(encoding);
    std::vector<Token> tokens;
    tokenizer.feed(bytes, milliseconds{0}, tokens);
    tokenizer.finish(tokens);
    return tokens;
}

TEST(InputTokenizer, WhatTerminalsSend) {
    struct Case {
        const char* name;
        std::string bytes;
        Words tokens;
    };
    // The length 4 and the appended '\0' put a NUL into the first input, where a conversion from a
    // plain literal would stop. In the cases of a cut sequence the cutting byte has to appear as a
    // token of its own after "broken".
    const Case cases[] = {
        {"letters and controls",
         std::string("a\r\x7f\x03", 4) + '\0',
         {"a", "U+000D", "U+007F", "U+0003", "U+0000"}},
        {"UTF-8", "\xc3\xa4\xe2\x82\xac", {"U+00E4", "U+20AC"}},
        {"malformed UTF-8, then a letter", "\xc3x", {"U+FFFD", "x"}},
        {"cursor up", "\x1b[A", {"CSI A"}},
        {"cursor up, application mode", "\x1bOA", {"SS3 A"}},
        {"Ctrl+Right", "\x1b[1;5C", {"CSI 1;5C"}},
        {"F5", "\x1b[15~", {"CSI 15~"}},
        {"Shift+F1 with an SS3 parameter", "\x1bO2P", {"SS3 2P"}},
        {"F1, Linux console", "\x1b[[A", {"CSI [A"}},
        {"kitty: a released", "\x1b[97;1:3u", {"CSI 97;1:3u"}},
        {"private marker", "\x1b[?1u", {"CSI ?1u"}},
        {"Alt+x", "\x1bx", {"Alt+U+0078"}},
        {"Alt+umlaut", "\x1b\xc3\xa4", {"Alt+U+00E4"}},
        {"Alt with broken UTF-8", "\x1b\xc3x", {"Alt+U+FFFD", "x"}},
        {"Escape twice, then cursor up", "\x1b\x1b\x1b[A", {"Esc", "Esc", "CSI A"}},
        {"a sequence cut by a control byte", "\x1b[1\r", {"broken", "U+000D"}},
        {"a sequence cut by a new one", "\x1b[1\x1b[B", {"broken", "CSI B"}},
        {"Linux console sequence cut", "\x1b[[\r", {"broken", "U+000D"}},
        {"lone Escape at the end", "\x1b", {"Esc"}},
        {"sequence cut by the end", "\x1bO", {"broken"}},
        {"character cut by the end", "\xe2\x82", {"U+FFFD"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(words(tokens_of(c.bytes)), c.tokens) << c.name;
    }
}

TEST(InputTokenizer, SingleByteTerminalsSendOneBytePerLetter) {
    // The literal is in two parts because a hex escape takes in all hex digits that follow: with
    // the a attached, \xdf would become \xdfa, too large for a char.
    EXPECT_EQ(words(tokens_of("\xe4\xdf"
                              "a",
                              InputEncoding::single_byte)),
              (Words{"U+00E4", "U+00DF", "a"}));
    // In UTF-8 the byte 0xE4 would wait for two more. Here it is a whole character, so the Alt
    // token is complete at once.
    EXPECT_EQ(words(tokens_of("\x1b\xe4", InputEncoding::single_byte)), Words{"Alt+U+00E4"});
}

TEST(InputTokenizer, ParametersFieldsAndParts) {
    // In the first sequence field 1 is "5:3" and field 2 is "65:66", so fields and parts cannot be
    // mixed up unnoticed. The second has a marker and an empty field between its semicolons.
    const std::vector<Token> tokens = tokens_of("\x1b[97;5:3;65:66u\x1b[>1;;7~\x1b[99999999999A");
    ASSERT_EQ(tokens.size(), 3u);
    const Token& kitty = tokens[0];
    EXPECT_EQ(kitty.final_byte, 'u');
    EXPECT_EQ(kitty.number(0), 97u);
    EXPECT_EQ(kitty.number(1), 5u);
    EXPECT_EQ(kitty.number(1, 1), 3u);
    EXPECT_EQ(kitty.number(2, 1), 66u);
    // Two ways to be absent: there are only fields 0 to 2, and field 0, "97", has no ':' and so no
    // part 1.
    EXPECT_EQ(kitty.number(3), std::nullopt);
    EXPECT_EQ(kitty.number(0, 1), std::nullopt);
    EXPECT_EQ(kitty.marker(), 0);
    EXPECT_EQ(key_event(kitty), KeyEvent::release);

    const Token& marked = tokens[1];
    EXPECT_EQ(marked.marker(), '>');
    // The marker is skipped before counting, so field 0 of ">1;;7" is 1.
    EXPECT_EQ(marked.number(0), 1u);
    EXPECT_EQ(marked.number(1), std::nullopt);  // empty
    EXPECT_EQ(marked.number(2), 7u);
    EXPECT_EQ(key_event(marked), KeyEvent::press);

    EXPECT_EQ(tokens[2].number(0), std::nullopt);  // beyond 32 bits
}

TEST(InputTokenizer, KeyEventsOfTheKittyProtocol) {
    // Events 1, 2 and 3 in turn, then two tokens that name none: a CSI sequence without
    // parameters, and an SS3 token, for which no number is looked up.
    const std::vector<Token> tokens = tokens_of("\x1b[1;1:1A\x1b[1;1:2A\x1b[1;1:3A\x1b[A\x1bOA");
    ASSERT_EQ(tokens.size(), 5u);
    EXPECT_EQ(key_event(tokens[0]), KeyEvent::press);
    EXPECT_EQ(key_event(tokens[1]), KeyEvent::repeat);
    EXPECT_EQ(key_event(tokens[2]), KeyEvent::release);
    EXPECT_EQ(key_event(tokens[3]), KeyEvent::press);
    EXPECT_EQ(key_event(tokens[4]), KeyEvent::press);
}

TEST(InputTokenizer, KeyReportsOfTheKittyProtocolAndTheAnswerToItsQuestion) {
    // a pressed, repeated and released; Ctrl+C and Shift+q; the terminal's answer (every
    // key, event types, disambiguated), then the question echoed, and a foreign answer.
    const std::vector<Token> tokens =
        tokens_of("\x1b[97u\x1b[97;1:2u\x1b[97;1:3u\x1b[99;5u\x1b[113;2u\x1b[?11u\x1b[?u\x1b[>1u");
    ASSERT_EQ(tokens.size(), 8u);
    EXPECT_EQ(words(tokens), (Words{"CSI 97u", "CSI 97;1:2u", "CSI 97;1:3u", "CSI 99;5u",
                                    "CSI 113;2u", "CSI ?11u", "CSI ?u", "CSI >1u"}));
    EXPECT_EQ(key_event(tokens[0]), KeyEvent::press);
    EXPECT_EQ(key_event(tokens[1]), KeyEvent::repeat);
    EXPECT_EQ(key_event(tokens[2]), KeyEvent::release);
    EXPECT_EQ(tokens[3].number(0), 99u);
    EXPECT_EQ(tokens[3].number(1), 5u);
    // The refusals differ in their reason: a key report has no marker, the echoed question has '?'
    // but no number, and the last token has '>' as its marker.
    EXPECT_EQ(keyboard_mode_answer(tokens[0]), std::nullopt);
    // 11 is 8 + 2 + 1, so the bit in reports_event_types is set in this answer.
    EXPECT_EQ(keyboard_mode_answer(tokens[5]), 11u);
    EXPECT_EQ(keyboard_mode_answer(tokens[6]), std::nullopt);
    EXPECT_EQ(keyboard_mode_answer(tokens[7]), std::nullopt);
}

TEST(InputTokenizer, AnOverlongBodyIsCutTheSequenceEndsAtItsFinalByte) {
    const std::string body(1000, '1');
    const std::vector<Token> tokens = tokens_of("\x1b[" + body + "Ax");
    // Exactly two tokens: the 968 digits that did not fit gave no characters, and the x after the
    // final byte is read as itself.
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].final_byte, 'A');
    EXPECT_TRUE(tokens[0].body_truncated);
    EXPECT_EQ(tokens[0].body(), body.substr(0, Token::body_capacity));
    EXPECT_EQ(word(tokens[1]), "x");
}

TEST(InputTokenizer, ASequenceSplitBetweenReadsIsOneToken) {
    InputTokenizer tokenizer(InputEncoding::utf8);
    std::vector<Token> tokens;
    tokenizer.feed("\x1b", milliseconds{0}, tokens);
    tokenizer.feed("[1;", milliseconds{10}, tokens);
    // One piece ends the cursor key and begins a character: 0xC3 waits here for 0xBC, and together
    // they are U+00FC.
    tokenizer.feed("5A\xc3", milliseconds{20}, tokens);
    EXPECT_FALSE(tokenizer.idle());
    tokenizer.feed("\xbc", milliseconds{30}, tokens);
    EXPECT_EQ(words(tokens), (Words{"CSI 1;5A", "U+00FC"}));
    EXPECT_TRUE(tokenizer.idle());
}

TEST(InputTokenizer, ALoneEscapeIsTheEscapeKeyOnceItsTimeOutHasPassed) {
    InputTokenizer tokenizer(InputEncoding::utf8);
    std::vector<Token> tokens;
    tokenizer.feed("\x1b", milliseconds{1000}, tokens);
    // One millisecond short of the time-out nothing may come yet. At the time-out itself the key
    // is due, as the limit is inclusive.
    tokenizer.expire(milliseconds{1000} + InputTokenizer::escape_timeout - milliseconds{1}, tokens);
    EXPECT_EQ(words(tokens), Words{});
    tokenizer.expire(milliseconds{1000} + InputTokenizer::escape_timeout, tokens);
    EXPECT_EQ(words(tokens), Words{"Esc"});
    // What follows later is a key of its own.
    tokenizer.feed("[A", milliseconds{2000}, tokens);
    // With the Escape already given, the same two bytes that would have made a cursor key are
    // plain characters.
    EXPECT_EQ(words(tokens), (Words{"Esc", "[", "A"}));
}

TEST(InputTokenizer, WhatIsCutShortCompletesAfterTheTimeOut) {
    // Three places to wait in: a CSI body, a character after ESC, and a plain character. In the
    // last the phase is still ground, so idle has to ask the decoder as well.
    const struct {
        const char* bytes;
        const char* token;
    } cases[] = {{"\x1b[1;", "broken"}, {"\x1b\xc3", "Alt+U+FFFD"}, {"\xe2\x82", "U+FFFD"}};
    for (const auto& c : cases) {
        InputTokenizer tokenizer(InputEncoding::utf8);
        std::vector<Token> tokens;
        tokenizer.feed(c.bytes, milliseconds{0}, tokens);
        tokenizer.expire(InputTokenizer::escape_timeout, tokens);
        EXPECT_EQ(words(tokens), Words{c.token}) << c.bytes;
        EXPECT_TRUE(tokenizer.idle());
    }
}

// What terminals answer, as they send it; the body of each is what follows its
// introducer up to the terminator.
const std::string background_colour_reply = "\x1b]11;rgb:1e1e/1e1e/1e1e\x1b\\";

TEST(InputTokenizer, ControlStringsAreTakenWholeAndTheKeysAfterThemRead) {
    struct Case {
        const char* name;
        std::string bytes;
        Words tokens;
    };
    // The words hold the body without its terminator, so an end by ST and one by BEL look alike. A
    // terminated empty string stays a string, as in "OSC ", while an introducer that never gets a
    // terminator turns into Alt. Where the key b follows BEL the literal is split, because b is a
    // hex digit.
    const Case cases[] = {
        {"background colour, ST",
         background_colour_reply + "a",
         {"OSC 11;rgb:1e1e/1e1e/1e1e", "a"}},
        {"background colour, BEL",
         "\x1b]11;rgb:1e1e/1e1e/1e1e\x07"
         "b",
         {"OSC 11;rgb:1e1e/1e1e/1e1e", "b"}},
        {"DCS, a setting", "\x1bP1$r0m\x1b\\", {"DCS 1$r0m"}},
        {"DCS, a capability", "\x1bP1+r544e=787465726d\x1b\\w", {"DCS 1+r544e=787465726d", "w"}},
        {"APC", "\x1b_Gi=1;OK\x1b\\", {"APC Gi=1;OK"}},
        {"PM", "\x1b^1b\x1b\\", {"PM 1b"}},
        {"SOS", "\x1bXs 1\x07", {"SOS s 1"}},
        // Ctrl+C and Enter in a body are no keys; 0x9C (the 8-bit ST) is part of a
        // character in UTF-8 and ends nothing.
        {"controls and UTF-8 in a body",
         "\x1b]l\x03\r\xe2\x9c\x9c\x07",
         {"OSC l\x03\r\xe2\x9c\x9c"}},
        {"then the keyboard mode answer",
         background_colour_reply + "\x1b[?3u",
         {"OSC 11;rgb:1e1e/1e1e/1e1e", "CSI ?3u"}},
        {"empty strings", "\x1b]\x07\x1bP\x1b\\", {"OSC ", "DCS "}},
        {"string, then Alt+x", "\x1b^\x07\x1bx", {"PM ", "Alt+U+0078"}},
        // An introducer with nothing after it was Alt with that letter.
        {"introducer at the end", "\x1bP", {"Alt+U+0050"}},
        {"introducer, then cursor up", "\x1bX\x1b[A", {"Alt+U+0058", "CSI A"}},
        {"introducer, then Escape at the end", "\x1b_\x1b", {"Alt+U+005F", "Esc"}},
        // A string that breaks off is dropped whole.
        {"string cut by cursor down", "\x1b]11;rgb\x1b[B", {"CSI B"}},
        {"string cut by Escape twice", "\x1bP1\x1b\x1b[A", {"Esc", "CSI A"}},
        {"string cut by the end", "\x1b]11;rgb:1e", {}},
        {"terminator cut by the end", "\x1b]11;rgb\x1b", {}},
    };
    // An empty list means that nothing came out at all, not even a broken_sequence.
    for (const Case& c : cases) {
        EXPECT_EQ(words(tokens_of(c.bytes)), c.tokens) << c.name;
    }
    // If 0x9C ended the string, 0xE4 and the BEL would come out as characters before the a.
    EXPECT_EQ(words(tokens_of("\x1b]11;\x9c\xe4\x07"
                              "a",
                              InputEncoding::single_byte)),
              (Words{"OSC 11;\x9c\xe4", "a"}))
        << "no 8-bit ST in single-byte input either";
}

TEST(InputTokenizer, AStringPastTheLimitIsDroppedAndSwallowedToItsEnd) {
    const std::string at_limit(InputTokenizer::string_length_limit, '1');
    // Two limits meet here: a body of 4096 bytes still counts as one string, yet the token keeps
    // only the first 32 of them and marks the rest as cut.
    const std::vector<Token> longest = tokens_of("\x1bP" + at_limit + "\x1b\\a");
    ASSERT_EQ(words(longest).size(), 2u);
    EXPECT_EQ(longest[0].kind, TokenKind::control_string);
    EXPECT_TRUE(longest[0].body_truncated);
    EXPECT_EQ(longest[0].body(), at_limit.substr(0, Token::body_capacity));
    EXPECT_EQ(word(longest[1]), "a");

    // Keys (and Ctrl+C) past the limit are still no keys.
    std::string past_limit;
    // Grows by four bytes a round and stops at 8196, well past the point where the tokenizer stops
    // counting.
    while (past_limit.size() <= 2 * InputTokenizer::string_length_limit) {
        past_limit += "1b\x03w";
    }
    const struct {
        const char* name;
        std::string bytes;
        Words tokens;
    } cases[] = {
        {"terminated by ST", "\x1b]" + past_limit + "\x1b\\a", {"a"}},
        {"terminated by BEL", "\x1b_" + past_limit + "\x07" + "a", {"a"}},
        {"cut at the limit, unterminated", "\x1bX" + at_limit + "1", {}},
        {"unterminated", "\x1b^" + past_limit, {}},
        {"cut by cursor up", "\x1bP" + past_limit + "\x1b[A", {"CSI A"}},
    };
    // Nothing of a body may come out, whether it has an end or not. In the last case the cursor
    // key's own ESC ends the string, and the key is still read whole.
    for (const auto& c : cases) {
        EXPECT_EQ(words(tokens_of(c.bytes)), c.tokens) << c.name;
    }
}

TEST(InputTokenizer, AStringCutBetweenReadsAnywhereIsTheSameString) {
    // One byte too long, so that the cuts also fall on both sides of the point where a string
    // becomes too long.
    const std::string past_limit(InputTokenizer::string_length_limit + 1, 'b');
    const std::string replies[] = {
        background_colour_reply + "a",
        std::string("\x1b]11;rgb:1e1e/1e1e/1e1e\x07") + "a",
        "\x1bP1$r0m\x1b\\a",
        "\x1b_Gi=1;OK\x1b\\a",
        "\x1b^1b\x1b\\a",
        "\x1bXs 1\x1b\\a",
        "\x1b]" + past_limit + "\x1b\\a",
    };
    for (const std::string& reply : replies) {
        const Words whole = words(tokens_of(reply));
        // The uncut reply sets the expectation, and its last word shows that the string had ended
        // before the key was read.
        ASSERT_EQ(whole.back(), "a");
        // Both pieces hold at least one byte. In replies ended by ST one cut falls between its ESC
        // and the backslash, where the tokenizer must not yet decide what the ESC is.
        for (std::size_t cut = 1; cut < reply.size(); ++cut) {
            InputTokenizer tokenizer(InputEncoding::utf8);
            std::vector<Token> tokens;
            tokenizer.feed(std::string_view(reply).substr(0, cut), milliseconds{0}, tokens);
            // Only 1 ms has passed, so this call must leave the half-read string alone.
            tokenizer.expire(milliseconds{1}, tokens);
            tokenizer.feed(std::string_view(reply).substr(cut), milliseconds{2}, tokens);
            EXPECT_EQ(words(tokens), whole) << reply.substr(0, 8) << " cut at " << cut;
            EXPECT_TRUE(tokenizer.idle());
        }
    }
}

TEST(InputTokenizer, AStringLastsWhileItsBytesComeWithoutAPauseOfTheTimeOut) {
    // A slow answer, byte by byte, longer in all than the time-out, is one string.
    InputTokenizer slow(InputEncoding::utf8);
    std::vector<Token> tokens;
    milliseconds now{0};
    // 25 bytes at steps of 50 ms take 1200 ms, twelve times the time-out, yet no single gap
    // reaches it. expire runs before each byte, as in a caller that watches the clock.
    for (const char byte : background_colour_reply) {
        slow.expire(now, tokens);
        slow.feed(std::string_view(&byte, 1), now, tokens);
        now += InputTokenizer::escape_timeout / 2;
    }
    EXPECT_EQ(words(tokens), Words{"OSC 11;rgb:1e1e/1e1e/1e1e"});

    // After a pause, what comes are keys: when the caller expires by the clock ...
    InputTokenizer expired(InputEncoding::utf8);
    tokens.clear();
    expired.feed("\x1b]11;rgb", milliseconds{1000}, tokens);
    // The string's last byte came at 1000 ms, so it still waits at 1099 and is dropped at 1100,
    // without a token.
    expired.expire(milliseconds{1000} + InputTokenizer::escape_timeout - milliseconds{1}, tokens);
    EXPECT_FALSE(expired.idle());
    expired.expire(milliseconds{1000} + InputTokenizer::escape_timeout, tokens);
    EXPECT_TRUE(expired.idle());
    expired.feed("w", milliseconds{2000}, tokens);
    EXPECT_EQ(words(tokens), Words{"w"});

    // ... and when it expires only as input comes, as joypad does.
    InputTokenizer on_input(InputEncoding::utf8);
    tokens.clear();
    on_input.feed("\x1b]11;rgb", milliseconds{0}, tokens);
    // No expire is called here: feed itself drops the old string, 100 ms after its last byte,
    // before it takes the w.
    on_input.feed("w", InputTokenizer::escape_timeout, tokens);
    EXPECT_EQ(words(tokens), Words{"w"});
    // Without the pause the byte is the string's.
    on_input.feed("\x1b]11;rgb", milliseconds{1000}, tokens);
    // 50 ms is no pause, so w joins the body and BEL ends it. The vector still holds the w from
    // before, hence two words.
    on_input.feed("w\x07", milliseconds{1050}, tokens);
    EXPECT_EQ(words(tokens), (Words{"w", "OSC 11;rgbw"}));

    // An introducer alone is Alt with its letter once the time-out has passed.
    InputTokenizer alone(InputEncoding::utf8);
    tokens.clear();
    alone.feed("\x1bP", milliseconds{0}, tokens);
    // The time-out that drops a string with a body turns an empty one into Alt with its
    // introducer, here P, which is 0x50.
    alone.expire(InputTokenizer::escape_timeout, tokens);
    EXPECT_EQ(words(tokens), Words{"Alt+U+0050"});
}

}  // namespace
}  // namespace terminal
