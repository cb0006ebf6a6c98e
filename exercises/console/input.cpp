#include "input.h"

#include <cerrno>
#include <clocale>
#include <cstring>

#include <langinfo.h>
#include <unistd.h>

namespace console {
namespace {

constexpr std::uint8_t carriage_return = 0x0D;
constexpr std::uint8_t line_feed = 0x0A;
constexpr std::uint8_t end_of_file_mark = 0x1A;

bool locale_speaks_utf8() {
    // Only the character type is taken from the environment: number formats and the
    // like stay in the "C" locale the exercises print in.
    if (std::setlocale(LC_CTYPE, "") == nullptr) {
        return false;
    }
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

}  // namespace

Input& Input::standard() {
    static Input input = [] {
        const bool terminal = isatty(STDIN_FILENO) == 1;
        return Input(STDIN_FILENO, terminal, terminal && locale_speaks_utf8());
    }();
    return input;
}

Input::Input(std::string_view bytes) : memory_(bytes) {}

Input::Input(int descriptor, bool terminal, bool translate_utf8)
    : descriptor_(descriptor), terminal_(terminal), translate_utf8_(translate_utf8) {}

int Input::peek() {
    while (position_ == length_) {
        if (!refill()) {
            return end;
        }
    }
    return decoded_[position_];
}

void Input::advance() {
    if (position_ < length_) {
        ++position_;
    }
}

void Input::discard_pending() {
    if (!terminal_) {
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
        const std::size_t count = memory_.size() < raw_.size() ? memory_.size() : raw_.size();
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
    for (std::size_t i = 0; i < raw_length && !ended_; ++i) {
        const std::uint8_t byte = raw_[i];
        if (!translate_utf8_) {
            append(byte);
            continue;
        }
        auto character = utf8_.feed(byte);
        if (character) {
            append(cp437::from_unicode(*character).value_or('?'));
        }
        if (utf8_.take_again() && !ended_) {
            if (auto again = utf8_.feed(byte)) {
                append(cp437::from_unicode(*again).value_or('?'));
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
