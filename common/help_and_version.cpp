/*
 * Answers a lone --help or --version, and turns code page 437 text into the form a stream needs. A
 * TextForm is taken from the descriptor's modes and, for a terminal, the locale; a FormedWriter
 * converts into its buffer under that form; its finish sends what is left and tells whether the
 * writes succeeded. answer_help_or_version makes the exit status from that result, while
 * write_text hands it to its caller.
 */
#include "common/help_and_version.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <termios.h>
#include <unistd.h>

#include "common/locale_codeset.h"
#include "common/lost_output.h"
#include "common/terminal_modes.h"
#include "common/write_all.h"

namespace suite {
namespace {

// Code page 437, as the descriptions are: each stream brings the text into its own form.
constexpr const char* options_text =
    "\n"
    "  --help     diese Hilfe zeigen und enden\n"
    "  --version  die Version zeigen und enden\n"
    "\n"
    "Jedes andere Argument wird nicht beachtet, auch --help und --version neben\n"
    "weiteren Argumenten.\n";

// The only place that knows the version, so that a new version rebuilds nothing else.
constexpr std::string_view version_head = " (joydemo suite) " SUITE_VERSION
                                          "\n"
                                          "Copyright (C) 2026 The joydemo suite authors\n";

// The version text with the licence line in the program's language; ends in a NUL.
template <std::size_t licence_size>
constexpr auto version_text(const char (&licence_line)[licence_size]) {
    // licence_size counts the literal's closing NUL, which the second copy brings along. The two
    // copies therefore fill the array exactly, and its data() serves as a C string.
    std::array<char, version_head.size() + licence_size> text{};
    std::ranges::copy(version_head, text.begin());
    std::ranges::copy(licence_line, text.begin() + version_head.size());
    return text;
}
constexpr auto german_version_text = version_text("Lizenz: MIT.\n");
constexpr auto english_version_text = version_text("License: MIT.\n");

// Collects the converted text, so that a usage of a dozen lines reaches a terminal in one
// write and a failed write is seen once.
class FormedWriter {
  public:
    FormedWriter(int fd, const TextForm& form) : fd_(fd), form_(form) {}

    void put(std::string_view cp437_text) {
        for (const char character : cp437_text) {
            // Room is checked once per character, for the longest form and one byte more: a glyph
            // takes up to 3 bytes, a line feed up to 2. With 4092 bytes held, 4 are free and the
            // character goes in; with 4093 the buffer is sent first.
            if (buffer_.size() - length_ < cp437::longest_terminal_form + 1) {
                flush();
            }
            if (character == '\n') {
                if (!form_.terminal_adds_carriage_return) {
                    buffer_[length_++] = '\r';
                }
                buffer_[length_++] = '\n';
            } else if (form_.terminal) {
                length_ += cp437::encode_for_terminal(static_cast<std::uint8_t>(character),
                                                      form_.encoding, buffer_.data() + length_);
            } else {
                buffer_[length_++] = character;
            }
        }
    }

    [[nodiscard]] bool finish() {
        flush();
        return written_;
    }

  private:
    void flush() {
        // After a failed write nothing more is sent, and written_ stays false until finish reports
        // it. The length is still reset, so that put keeps finding room and cannot run past the
        // buffer.
        if (written_ && length_ != 0) {
            written_ = terminal::write_all(fd_, std::string_view(buffer_.data(), length_));
        }
        length_ = 0;
    }

    int fd_;
    TextForm form_;
    std::array<char, 4096> buffer_{};
    std::size_t length_ = 0;
    bool written_ = true;
};

[[noreturn]] void end_after_writing(bool written, const char* name) {
    if (!written) {
        // Nothing else can be done about a second failure on standard error.
        FormedWriter error(STDERR_FILENO, TextForm::of(STDERR_FILENO));
        error.put(name);
        error.put(": ");
        error.put(lost_output_sentence);
        error.put("\n");
        static_cast<void>(error.finish());
        std::exit(lost_output_status);
    }
    std::exit(0);
}

}  // namespace

TextForm TextForm::of(int fd) {
    termios modes{};
    TextForm form;
    // Without terminal modes, as for a file or a pipe, the defaults stay: bytes go out
    // unconverted, line feeds as CR LF, and put does not look at the encoding.
    form.terminal = terminal::read_modes(fd, modes);
    if (form.terminal) {
        form.terminal_adds_carriage_return = terminal::adds_carriage_return(modes);
        form.encoding = terminal_encoding_from_environment();
    }
    return form;
}

bool write_text(int fd, std::string_view cp437_text, const TextForm& form) {
    FormedWriter writer(fd, form);
    writer.put(cp437_text);
    return writer.finish();
}

const char* version_after_name(Language language) {
    return language == Language::english ? english_version_text.data() : german_version_text.data();
}

void answer_help_or_version(int argc, const char* const* argv, const ProgramHelp& help) {
    // Exactly two arguments, the program's name included, also make sure that argv[1] is there to
    // compare.
    if (argc != 2) {
        return;
    }
    const bool asks_help = std::strcmp(argv[1], "--help") == 0;
    if (!asks_help && std::strcmp(argv[1], "--version") != 0) {
        return;
    }
    FormedWriter out(STDOUT_FILENO, TextForm::of(STDOUT_FILENO));
    if (asks_help) {
        out.put("Aufruf: ");
        out.put(help.name);
        out.put(" ");
        out.put(help.synopsis_options);
        out.put("\n");
        out.put(help.description);
        out.put(options_text);
    } else {
        out.put(help.name);
        out.put(version_after_name(Language::german));
    }
    // finish has to come before the exit: FormedWriter has no destructor that flushes, so text
    // still in its buffer would be lost.
    end_after_writing(out.finish(), help.name);
}

}  // namespace suite
