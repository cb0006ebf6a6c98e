// How a code page 437 byte reaches the user's terminal: as the UTF-8 form of its PC
// glyph, or, where the locale is not UTF-8, as the Latin-1 byte of that glyph. Into a
// file or a pipe the bytes go unchanged, as the exercises write them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/cp437.h"

namespace joydemo {

using TextEncoding = cp437::TerminalEncoding;

// The terminal's encoding, by the suite's one rule for the locale's character set
// (common/locale_codeset.h): UTF-8 unless the locale names a single-byte codeset.
TextEncoding encoding_from_locale();

// Appends the glyph of `cp437_byte` as cp437::encode_for_terminal writes it.
void append_glyph(std::string& out, std::uint8_t cp437_byte, TextEncoding encoding);

// How lines go out on one stream: at a terminal in its encoding, elsewhere as code page
// 437 bytes; every line ends as CR LF, as the exercises' text streams end theirs and as
// the lines on standard output arrive: a file, a pipe and a terminal that passes bytes
// unchanged get CR LF, a terminal that itself turns each line feed into CR LF (OPOST with
// ONLCR) the line feed alone, so that it shows CR LF rather than CR CR LF.
class StreamForm {
  public:
    StreamForm(bool terminal, TextEncoding encoding, bool terminal_adds_carriage_return = false)
        : terminal_(terminal),
          terminal_adds_carriage_return_(terminal_adds_carriage_return),
          encoding_(encoding) {}
    // The form for descriptor `fd` in the modes it has now, with `encoding` should it be a
    // terminal: a form taken while the terminal is raw is no form for it once it is back.
    static StreamForm of(int fd, TextEncoding encoding);

    // Text of the program's own, in code page 437.
    void append_text(std::string& out, std::string_view cp437_text) const;
    // A name from outside (a path, a device's name), in the bytes the system gave it, by
    // the suite's one rule for names (common/shown_name.h) in this stream's form: what
    // could act on a terminal or turn the line around shows as "?", in a file or pipe as
    // at the terminal, so that a name can neither break its line nor change the terminal
    // that shows it, now or when the file is shown later.
    void append_name(std::string& out, std::string_view name) const;

  private:
    bool terminal_;
    bool terminal_adds_carriage_return_;
    TextEncoding encoding_;
};

// A program's last words before it ends with a status that says what went wrong: the
// already composed `message` on standard error, where a refusal is left unsaid, since
// standard error is the last place to say anything and the status says it anyway.
void write_last_words(std::string_view message);
// The same for a text of the program's own (code page 437), in standard error's form
// as it is now: after the terminal was put back, it may be that terminal.
void write_last_words(std::string_view cp437_text, TextEncoding encoding);

}  // namespace joydemo
