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
        std::string bytes;
        std::string utf8;
        std::string latin1;
    };
    const Case cases[] = {
        {"plain", "/tmp/pad 1.js", "</tmp/pad 1.js", "</tmp/pad 1.js", "</tmp/pad 1.js"},
        {"escape sequence", "x\x1b[2J.js", "<x?[2J.js", "<x?[2J.js", "<x?[2J.js"},
        {"line breaks, tab, DEL", "a\r\n\tb\x7f", "<a???b?", "<a???b?", "<a???b?"},
        {"a NUL inside", std::string("a\0b", 3), "<a?b", "<a?b", "<a?b"},
        // U+00E9 and U+20AC pass whole; 0xE9 alone is Latin-1's é but no UTF-8.
        // In Latin-1 the euro sign's middle byte is a C1 control.
        {"UTF-8 letters", "\xc3\xa9\xe2\x82\xac", "<\xc3\xa9\xe2\x82\xac", "<\xc3\xa9\xe2\x82\xac",
         "<\xc3\xa9\xe2?\xac"},
        {"Latin-1 letter", "\xe9t\xe9", "<\xe9t\xe9", "<?t?", "<\xe9t\xe9"},
        // U+009B, the one-character CSI, and the bare byte 0x9B that is CSI in Latin-1.
        {"C1 control",
         "\xc2\x9b"
         "2J",
         "<\xc2\x9b"
         "2J",
         "<??2J", "<\xc2?2J"},
        {"bare C1 byte",
         "\x9b"
         "2J",
         "<\x9b"
         "2J",
         "<?2J", "<?2J"},
        {"overlong slash", "\xc0\xaf", "<\xc0\xaf", "<??", "<\xc0\xaf"},
        {"cut character", "\xe2\x82", "<\xe2\x82", "<??", "<\xe2?"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shown(c.name, NameCharset::bytes), c.bytes) << c.what;
        EXPECT_EQ(shown(c.name, NameCharset::utf8), c.utf8) << c.what;
        EXPECT_EQ(shown(c.name, NameCharset::latin1), c.latin1) << c.what;
    }
    EXPECT_EQ(shown_name("x\x1b]0;title\x07\xff.js"), "x?]0;title??.js");
}

}  // namespace
}  // namespace suite
