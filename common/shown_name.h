// Names from outside (paths, file names) in a program's messages, in the bytes the
// system gave them, but with everything that could act on a terminal shown as "?": a
// name can then neither break its line nor move the cursor, clear the screen or set a
// title.
#pragma once

#include <string>
#include <string_view>

namespace suite {

// How the bytes of a name are read where it goes.
enum class NameCharset {
    // Into a file or a pipe: only the control bytes (C0 and DEL) are replaced.
    bytes,
    // At a terminal that speaks UTF-8: also malformed UTF-8 and the C1 controls.
    utf8,
    // At a Latin-1 terminal: also the bytes 0x80 to 0x9F, its C1 controls.
    latin1,
};

// Appends `name` with every byte or character that `charset` could act on as "?".
void append_shown_name(std::string& out, std::string_view name, NameCharset charset);

// The name with every byte or character that `charset` could act on as "?".
std::string shown_name(std::string_view name, NameCharset charset = NameCharset::utf8);

}  // namespace suite
