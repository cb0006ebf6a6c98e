// Names from outside (paths, file names, the names devices give themselves) in a
// program's messages, in the bytes the system gave them, but with everything that could
// act on a terminal or on the text around it shown as "?": a name can then neither break
// its line, move the cursor, clear the screen or set a title, nor turn the rest of its
// line around. One rule for every place a name goes; only what counts as a character
// differs, by what the bytes around it are.
#pragma once

#include <string>
#include <string_view>

namespace suite {

// How the bytes of a name are read where it goes. In every form the C0 controls and DEL
// are "?", and so is each C1 control (U+0080 to U+009F) and each bidirectional control
// (U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069), each as one "?". The rest is
// kept byte for byte, except:
enum class NameCharset {
    // At a terminal that speaks UTF-8, and into a file or a pipe, which may reach one
    // later (`cat report.log`): also every byte of malformed UTF-8, which a terminal
    // could read together with what follows, and which at an 8-bit terminal may be a
    // C1 control itself (0x9B is CSI there).
    utf8,
    // At a Latin-1 terminal, whose characters are single bytes: the bytes 0x80 to 0x9F,
    // its C1 controls. A UTF-8 control always holds one, so none gets through.
    latin1,
};

// Appends `name` with every byte or character that `charset` could act on as "?".
void append_shown_name(std::string& out, std::string_view name, NameCharset charset);

// The name with every byte or character that `charset` could act on as "?".
std::string shown_name(std::string_view name, NameCharset charset = NameCharset::utf8);

}  // namespace suite
