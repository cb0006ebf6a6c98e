#include "common/terminal/input_tokenizer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace terminal {
namespace {

using std::chrono::milliseconds;
using Words = std::vector<std::string>;

// A token as a short word, so that a case reads like what a terminal sends.
std::string word(const Token& token) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(token.code));
    switch (token.kind) {
        case TokenKind::character:
            return token.code >= 0x21 && token.code < 0x7F ? std::string(1, char(token.code))
                                                           : std::string(code);
        case TokenKind::escape_key:
            return "Esc";
        case TokenKind::alt:
            return "Alt+" + std::string(code);
        case TokenKind::csi:
            return "CSI " + std::string(token.body()) + token.final_byte;
        case TokenKind::ss3:
            return "SS3 " + std::string(token.body()) + token.final_byte;
        case TokenKind::broken_sequence:
            return "broken";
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
    EXPECT_EQ(words(tokens_of("\xe4\xdf"
                              "a",
                              InputEncoding::single_byte)),
              (Words{"U+00E4", "U+00DF", "a"}));
    EXPECT_EQ(words(tokens_of("\x1b\xe4", InputEncoding::single_byte)), Words{"Alt+U+00E4"});
}

TEST(InputTokenizer, ParametersFieldsAndParts) {
    const std::vector<Token> tokens = tokens_of("\x1b[97;5:3;65:66u\x1b[>1;;7~\x1b[99999999999A");
    ASSERT_EQ(tokens.size(), 3u);
    const Token& kitty = tokens[0];
    EXPECT_EQ(kitty.final_byte, 'u');
    EXPECT_EQ(kitty.number(0), 97u);
    EXPECT_EQ(kitty.number(1), 5u);
    EXPECT_EQ(kitty.number(1, 1), 3u);
    EXPECT_EQ(kitty.number(2, 1), 66u);
    EXPECT_EQ(kitty.number(3), std::nullopt);
    EXPECT_EQ(kitty.number(0, 1), std::nullopt);
    EXPECT_EQ(kitty.marker(), 0);
    EXPECT_EQ(key_event(kitty), KeyEvent::release);

    const Token& marked = tokens[1];
    EXPECT_EQ(marked.marker(), '>');
    EXPECT_EQ(marked.number(0), 1u);
    EXPECT_EQ(marked.number(1), std::nullopt);  // empty
    EXPECT_EQ(marked.number(2), 7u);
    EXPECT_EQ(key_event(marked), KeyEvent::press);

    EXPECT_EQ(tokens[2].number(0), std::nullopt);  // beyond 32 bits
}

TEST(InputTokenizer, KeyEventsOfTheKittyProtocol) {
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
    EXPECT_EQ(keyboard_mode_answer(tokens[0]), std::nullopt);
    EXPECT_EQ(keyboard_mode_answer(tokens[5]), 11u);
    EXPECT_EQ(keyboard_mode_answer(tokens[6]), std::nullopt);
    EXPECT_EQ(keyboard_mode_answer(tokens[7]), std::nullopt);
}

TEST(InputTokenizer, AnOverlongBodyIsCutTheSequenceEndsAtItsFinalByte) {
    const std::string body(1000, '1');
    const std::vector<Token> tokens = tokens_of("\x1b[" + body + "Ax");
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
    tokenizer.expire(milliseconds{1000} + InputTokenizer::escape_timeout - milliseconds{1}, tokens);
    EXPECT_EQ(words(tokens), Words{});
    tokenizer.expire(milliseconds{1000} + InputTokenizer::escape_timeout, tokens);
    EXPECT_EQ(words(tokens), Words{"Esc"});
    // What follows later is a key of its own.
    tokenizer.feed("[A", milliseconds{2000}, tokens);
    EXPECT_EQ(words(tokens), (Words{"Esc", "[", "A"}));
}

TEST(InputTokenizer, WhatIsCutShortCompletesAfterTheTimeOut) {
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

}  // namespace
}  // namespace terminal
