#include "common/shown_name.h"

#include <gtest/gtest.h>

#include <string>

namespace suite {
namespace {

std::string shown(std::string_view name, NameCharset charset) {
    std::string out = "<";
    append_shown_name(out, name, charset);
    return out;
}

TEST(ShownName, WhatCouldActOnTheTerminalShowsAsAQuestionMark) {
    struct Case {
        const char* what;
        std::string name;
        std::string utf8;  // also into a file or a pipe
        std::string latin1;
    };
    const Case cases[] = {
        {"plain", "/tmp/pad 1.js", "</tmp/pad 1.js", "</tmp/pad 1.js"},
        {"escape sequence", "x\x1b[2J.js", "<x?[2J.js", "<x?[2J.js"},
        {"line breaks, tab, DEL", "a\r\n\tb\x7f", "<a???b?", "<a???b?"},
        {"a NUL inside", std::string("a\0b", 3), "<a?b", "<a?b"},
        // U+00E9 and U+20AC pass whole; 0xE9 alone is Latin-1's é but no UTF-8.
        // In Latin-1 the euro sign's middle byte is a C1 control.
        {"UTF-8 letters", "\xc3\xa9\xe2\x82\xac", "<\xc3\xa9\xe2\x82\xac", "<\xc3\xa9\xe2?\xac"},
        {"Latin-1 letter", "\xe9t\xe9", "<?t?", "<\xe9t\xe9"},
        // Umlauts as a name's first and last character: "Äpfel grün".
        {"UTF-8 umlauts at both ends", "\xc3\x84pfel gr\xc3\xbcn\xc3\xbc",
         "<\xc3\x84pfel gr\xc3\xbcn\xc3\xbc", "<\xc3?pfel gr\xc3\xbcn\xc3\xbc"},
        // The same in code page 437: 0x8E and 0x81 are no UTF-8, and C1 controls in
        // Latin-1 (and at an 8-bit terminal that a file may reach later).
        {"code page 437 umlauts at both ends", "\x8epfel gr\x81n\x81", "<?pfel gr?n?",
         "<?pfel gr?n?"},
        // U+009B, the one-character CSI, first; U+009D, OSC, last. In Latin-1 the bytes
        // are "Â" and a C1 control each.
        {"C1 controls in UTF-8 at both ends",
         "\xc2\x9b"
         "2J\xc2\x9d",
         "<?2J?", "<\xc2?2J\xc2?"},
        // U+0080 and U+009F are the C1 range's ends; U+007E and U+00A0 lie outside it.
        {"the C1 range's ends", "~\xc2\x80\xc2\x9f\xc2\xa0", "<~??\xc2\xa0",
         "<~\xc2?\xc2?\xc2\xa0"},
        {"bare C1 byte",
         "\x9b"
         "2J",
         "<?2J", "<?2J"},
        // U+202E, the right-to-left override, first and last.
        {"right-to-left override at both ends", "\xe2\x80\xae.js\xe2\x80\xae", "<?.js?",
         "<\xe2?\xae.js\xe2?\xae"},
        // Every bidirectional control, each between neighbours that are none (U+200D,
        // U+2010, U+2029, U+202F, U+2065, U+206A).
        {"bidirectional controls",
         "\xe2\x80\x8d\xe2\x80\x8e\xe2\x80\x8f\xe2\x80\x90 "
         "\xe2\x80\xa9\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad\xe2\x80\xae\xe2\x80\xaf "
         "\xe2\x81\xa5\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9\xe2\x81\xaa",
         "<\xe2\x80\x8d??\xe2\x80\x90 \xe2\x80\xa9?????\xe2\x80\xaf \xe2\x81\xa5????\xe2\x81\xaa",
         "<\xe2??\xe2??\xe2??\xe2?? \xe2?\xa9\xe2?\xaa\xe2?\xab\xe2?\xac\xe2?\xad\xe2?\xae"
         "\xe2?\xaf \xe2?\xa5\xe2?\xa6\xe2?\xa7\xe2?\xa8\xe2?\xa9\xe2?\xaa"},
        {"overlong slash", "\xc0\xaf", "<??", "<\xc0\xaf"},
        // An override that lost its last byte is no override, and no character either.
        {"cut character", "a.js\xe2\x80", "<a.js??", "<a.js\xe2?"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shown(c.name, NameCharset::utf8), c.utf8) << c.what;
        EXPECT_EQ(shown(c.name, NameCharset::latin1), c.latin1) << c.what;
    }
    EXPECT_EQ(shown_name("x\x1b]0;title\x07\xff.js"), "x?]0;title??.js");
}

}  // namespace
}  // namespace suite
