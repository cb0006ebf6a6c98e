#include "exercises/console/input.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

#include "exercises/console/terminal_locale.h"

namespace console {
namespace {

constexpr std::uint8_t carriage_return = 0x0D;
constexpr std::uint8_t line_feed = 0x0A;
constexpr std::uint8_t end_of_file_mark = 0x1A;

// The byte for a character typed at a UTF-8 terminal. Characters whose only code page
// 437 form is one of the control bytes (the glyphs of 0x01 to 0x1F and 0x7F) become "?"
// as well: taken as such, the arrow U+2192 would end the input as 0x1A, and U+25D9 would
// end the line as 0x0A.
std::uint8_t typed_byte(char32_t character) {
    const auto byte = cp437::from_unicode(character);
    if (!byte || (character >= 0x80 && (*byte < 0x20 || *byte == 0x7F))) {
        return '?';
    }
    return *byte;
}

}  // namespace

// Constant-initialised: nothing is asked of the system before the first read.
constinit Input Input::standard_input_{STDIN_FILENO};

Input& Input::standard() {
    return standard_input_;
}

void Input::open() {
    if (opened_) {
        return;
    }
    opened_ = true;
    if (descriptor_ >= 0) {
        terminal_ = isatty(descriptor_) == 1;
        translate_utf8_ = terminal_ && locale_speaks_utf8();
    }
}

Input::Input(std::string_view bytes, Source source)
    : opened_(true),
      memory_(bytes),
      terminal_(source != Source::file),
      translate_utf8_(source == Source::utf8_terminal) {}

int Input::peek_after_refill() {
    while (position_ == length_) {
        if (!refill()) {
            return end;
        }
    }
    return decoded_[position_];
}

void Input::discard_pending() {
    if (!is_terminal()) {
        return;
    }
    for (;;) {
        while (position_ < length_) {
            if (decoded_[position_++] == line_feed) {
                return;
            }
        }
        // The line went on past the chunk already read only when that chunk filled the
        // buffer without reaching its line feed.
        if (!line_continues_ || !refill()) {
            return;
        }
    }
}

void skip_white_space(Input& input) {
    while (is_white_space(input.peek())) {
        input.advance();
    }
}

bool Input::refill() {
    open();
    position_ = 0;
    length_ = 0;
    while (!ended_ && length_ == 0) {
        const std::size_t raw_length = read_raw();
        if (raw_length == 0) {
            ended_ = true;
            break;
        }
        line_continues_ = raw_length == raw_.size() && raw_[raw_length - 1] != line_feed;
        decode(raw_length);
    }
    return length_ != 0;
}

std::size_t Input::read_raw() {
    if (descriptor_ < 0) {
        std::size_t count = memory_.size() < raw_.size() ? memory_.size() : raw_.size();
        if (terminal_) {
            const std::size_t line_end = std::string_view(memory_.data(), count).find(line_feed);
            count = line_end == std::string_view::npos ? count : line_end + 1;
        }
        if (count == 0) {
            return 0;  // an empty view may have no storage to copy from
        }
        std::memcpy(raw_.data(), memory_.data(), count);
        memory_.remove_prefix(count);
        return count;
    }
    for (;;) {
        const ssize_t count = read(descriptor_, raw_.data(), raw_.size());
        if (count >= 0) {
            return static_cast<std::size_t>(count);
        }
        if (errno != EINTR) {
            return 0;  // a stream that cannot be read has nothing more to give
        }
    }
}

void Input::decode(std::size_t raw_length) {
    if (!translate_utf8_) {
        // Files and pipes: one tight pass, since this is all the work per byte there. The
        // length is kept in a local: a byte stored into the buffer could alias a member.
        std::size_t length = length_;
        for (std::size_t i = 0; i < raw_length; ++i) {
            const std::uint8_t byte = raw_[i];
            if (byte == end_of_file_mark) {
                ended_ = true;
                break;
            }
            decoded_[length] = byte;
            length += byte == carriage_return ? 0 : 1;
        }
        length_ = length;
        return;
    }
    for (std::size_t i = 0; i < raw_length && !ended_; ++i) {
        const std::uint8_t byte = raw_[i];
        if (const auto character = utf8_.feed(byte)) {
            append(typed_byte(*character));
        }
        if (utf8_.take_again() && !ended_) {
            if (const auto again = utf8_.feed(byte)) {
                append(typed_byte(*again));
            }
        }
    }
}

void Input::append(std::uint8_t byte) {
    if (ended_ || byte == carriage_return) {
        return;
    }
    if (byte == end_of_file_mark) {
        ended_ = true;
        return;
    }
    decoded_[length_++] = byte;
}

}  // namespace console
