/*
 * Turns code page 437 text and outside names into the bytes one stream should get. A StreamForm is
 * taken from a descriptor's present modes and appends to the caller's string. Output happens only
 * in write_last_words, which hands over the finished message in one call.
 */
#include "joydemo/terminal/terminal_text.h"

#include <optional>
#include <string>

#include <termios.h>
#include <unistd.h>

#include "common/cp437.h"
#include "common/locale_codeset.h"
#include "common/shown_name.h"
#include "common/terminal_modes.h"
#include "common/write_all.h"

namespace joydemo {

TextEncoding encoding_from_locale() {
    return suite::terminal_encoding_from_environment();
}

void append_glyph(std::string& out, std::uint8_t cp437_byte, TextEncoding encoding) {
    char bytes[cp437::longest_terminal_form];
    // The encoder fills the array before append runs, and its result is the length, so no
    // terminating zero is needed.
    out.append(bytes, cp437::encode_for_terminal(cp437_byte, encoding, bytes));
}

StreamForm StreamForm::of(int fd, TextEncoding encoding) {
    termios modes{};
    const bool terminal = terminal::read_modes(fd, modes);
    // Without readable modes the descriptor counts as no terminal, and the zeroed modes are not
    // consulted.
    return StreamForm(terminal, encoding, terminal && terminal::adds_carriage_return(modes));
}

void StreamForm::append_text(std::string& out, std::string_view cp437_text) const {
    for (const char character : cp437_text) {
        // Tested before the glyph branch, which would otherwise encode the line feed like any
        // other character.
        if (character == '\n') {
            out += terminal_adds_carriage_return_ ? "\n" : "\r\n";
        } else if (terminal_) {
            append_glyph(out, static_cast<std::uint8_t>(character), encoding_);
        } else {
            out += character;
        }
    }
}

void StreamForm::append_name(std::string& out, std::string_view name) const {
    suite::append_shown_name(out, name,
                             terminal_ && encoding_ != TextEncoding::utf8
                                 ? suite::NameCharset::latin1
                                 : suite::NameCharset::utf8);
}

void write_last_words(std::string_view message) {
    [[maybe_unused]] const bool lost = !terminal::write_all(STDERR_FILENO, message);
}

void write_last_words(std::string_view cp437_text, TextEncoding encoding) {
    std::string message;
    StreamForm::of(STDERR_FILENO, encoding).append_text(message, cp437_text);
    write_last_words(message);
}

}  // namespace joydemo
