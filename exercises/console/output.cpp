#include "exercises/console/output.h"

#include <unistd.h>

#include "common/cp437.h"
#include "common/terminal_modes.h"
#include "common/write_all.h"
#include "exercises/console/program_end.h"
#include "exercises/console/terminal_locale.h"

namespace console {
namespace {

constexpr char line_feed = '\n';
constexpr char carriage_return = '\r';

// The longest outside form of one byte: a glyph of three UTF-8 bytes.
constexpr std::size_t longest_outside_form = 3;

}  // namespace

// Constant-initialised: the streams cost nothing before their first write, and no guard
// of a function-local static is needed.
constinit Output Output::output_stream_{STDOUT_FILENO, Role::output};
constinit Output Output::error_stream_{STDERR_FILENO, Role::error};

Output& Output::standard_output() {
    return output_stream_;
}

Output& Output::standard_error() {
    return error_stream_;
}

bool Output::is_terminal() {
    open();
    return terminal_;
}

void Output::open() {
    if (opened_) {
        return;
    }
    opened_ = true;
    // One query tells whether the stream is a terminal and how the terminal treats a line
    // feed on its way out.
    termios modes{};
    terminal_ = terminal::read_modes(descriptor_, modes);
    terminal_adds_carriage_return_ = terminal_ && terminal::adds_carriage_return(modes);
    // A prompt must be on the screen before the program waits for its answer, and an
    // error report must get out whatever follows.
    buffered_ = role_ == Role::output && !terminal_;
    translate_utf8_ = terminal_ && locale_speaks_utf8();
}

void Output::write(std::string_view text) {
    open();
    // Large enough that one formatted output of the exercises goes to a terminal as one
    // write, so that nothing of it is shown before the rest.
    std::array<char, 4 * block_size> outside{};
    std::size_t length = 0;
    for (const char character : text) {
        if (outside.size() - length < longest_outside_form + 1) {
            emit(outside.data(), length);
            length = 0;
        }
        const auto byte = static_cast<std::uint8_t>(character);
        if (character == line_feed) {
            if (!terminal_adds_carriage_return_) {
                outside[length++] = carriage_return;
            }
            outside[length++] = line_feed;
        } else if (translate_utf8_ && byte >= 0x80) {
            length += cp437::encode_utf8(cp437::glyph(byte), outside.data() + length);
        } else {
            outside[length++] = character;
        }
    }
    emit(outside.data(), length);
}

void Output::emit(const char* bytes, std::size_t length) {
    if (!buffered_) {
        if (!write_all(bytes, length)) {
            write_failed();
        }
        return;
    }
    while (length != 0) {
        const std::size_t room = block_.size() - block_length_;
        const std::size_t taken = length < room ? length : room;
        for (std::size_t i = 0; i < taken; ++i) {
            block_[block_length_ + i] = bytes[i];
        }
        block_length_ += taken;
        bytes += taken;
        length -= taken;
        if (block_length_ == block_.size() && !flush()) {
            write_failed();
        }
    }
}

bool Output::flush() {
    const std::size_t length = block_length_;
    block_length_ = 0;
    return write_all(block_.data(), length);
}

bool Output::write_all(const char* bytes, std::size_t length) const {
    return terminal::write_all(descriptor_, std::string_view(bytes, length));
}

void Output::write_failed() {
    if (role_ == Role::output) {
        report_write_failure();
    }
}

}  // namespace console
