#include "exercises/console/input.h"

#include <cerrno>
#include <cstring>

#include <emmintrin.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "exercises/console/program_end.h"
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

// A regular file as standard input is read 64 KiB at a time, and still handed to the
// stream in the 512-byte chunks a read of 512 bytes would give: every chunk full but the
// last, so that the chunks taken tell where 512-byte reads would have left the offset.
// There is one standard input, so one block, outside every `Input`, in memory the
// system gives only when a regular file is read.
struct ReadAhead {
    std::array<std::uint8_t, std::size_t{64} * 1024> bytes;
    std::size_t position;
    std::size_t length;
    bool at_end;  // the descriptor gave its end
};

constinit ReadAhead read_ahead{};

bool same_file(const struct stat& file, int descriptor) {
    struct stat other {};
    return fstat(descriptor, &other) == 0 && other.st_dev == file.st_dev &&
           other.st_ino == file.st_ino;
}

// Reading ahead is safe when the bytes are there to be read again where the offset is
// put back, and when nothing moves that offset meanwhile: a file that is also standard
// output or standard error would take the program's writes at the offset 512-byte reads
// leave (`<>file >&0`), or grow by them while being read (`<file >>file`).
bool may_read_ahead(int descriptor) {
    struct stat file {};
    return fstat(descriptor, &file) == 0 && S_ISREG(file.st_mode) &&
           !same_file(file, STDOUT_FILENO) && !same_file(file, STDERR_FILENO);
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
        reads_ahead_ = !terminal_ && may_read_ahead(descriptor_);
    }
}

// A program killed by a signal does not come here and leaves the offset up to a block
// further on than 512-byte reads would. That is left so: SIGKILL cannot be caught, so no
// handler could make every end exact, and handlers of their own would change how the
// exercises meet signals; a parent that reads on after a child it saw killed is rare.
void Input::give_back_read_ahead() {
    if (!reads_ahead_ || read_ahead.position == read_ahead.length) {
        return;
    }
    const auto unread = static_cast<off_t>(read_ahead.length - read_ahead.position);
    read_ahead.position = read_ahead.length;
    // Cannot fail on a regular file with its offset past the bytes read; were it to,
    // the program is ending anyway and its output is what it is.
    static_cast<void>(lseek(descriptor_, -unread, SEEK_CUR));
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
        std::uint8_t* const into = translate_utf8_ ? raw_.data() : decoded_.data();
        const std::size_t raw_length = read_raw(into);
        if (raw_length == 0) {
            ended_ = true;
            break;
        }
        line_continues_ = raw_length == raw_.size() && into[raw_length - 1] != line_feed;
        if (translate_utf8_) {
            decode_utf8(raw_length);
        } else {
            length_ = filter_text_mode(raw_length);
        }
    }
    return length_ != 0;
}

std::size_t Input::read_raw(std::uint8_t* into) {
    if (descriptor_ < 0) {
        std::size_t count = memory_.size() < raw_.size() ? memory_.size() : raw_.size();
        if (terminal_) {
            const std::size_t line_end = memory_.substr(0, count).find(line_feed);
            count = line_end == std::string_view::npos ? count : line_end + 1;
        }
        if (count == 0) {
            return 0;  // an empty view may have no storage to copy from
        }
        std::memcpy(into, memory_.data(), count);
        memory_.remove_prefix(count);
        return count;
    }
    return reads_ahead_ ? take_read_ahead(into) : read_descriptor(into, raw_.size());
}

std::size_t Input::take_read_ahead(std::uint8_t* into) {
    ReadAhead& block = read_ahead;
    if (block.length - block.position < raw_.size() && !block.at_end) {
        // A short read before the end (rare on a regular file) leaves a piece; it moves to
        // the front and the block fills behind it, so the chunk is still a full one.
        const std::size_t rest = block.length - block.position;
        std::memmove(block.bytes.data(), block.bytes.data() + block.position, rest);
        block.position = 0;
        block.length = rest;
        while (block.length < raw_.size() && !block.at_end) {
            const std::size_t count = read_descriptor(block.bytes.data() + block.length,
                                                      block.bytes.size() - block.length);
            block.length += count;
            block.at_end = count == 0;
        }
    }
    const std::size_t left = block.length - block.position;
    const std::size_t count = left < raw_.size() ? left : raw_.size();
    if (count != 0) {
        std::memcpy(into, block.bytes.data() + block.position, count);
        block.position += count;
    }
    return count;
}

std::size_t Input::read_descriptor(std::uint8_t* into, std::size_t size) const {
    for (;;) {
        const ssize_t count = read(descriptor_, into, size);
        if (count >= 0) {
            return static_cast<std::size_t>(count);
        }
        if (errno == EINTR) {
            continue;
        }
        // A non-blocking input that has nothing yet has not ended: the writer may still
        // be on its way.
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && wait_until_readable()) {
            continue;
        }
        // Taken for the end, a failed read would let the program answer for the user
        // (zero for a number) and end as a success.
        report_read_failure();
    }
}

bool Input::wait_until_readable() const {
    pollfd watched{descriptor_, POLLIN, 0};
    for (;;) {
        const int ready = poll(&watched, 1, -1);
        if (ready > 0) {
            // A hang-up or an error is left to the next read, which tells the end.
            return (watched.revents & POLLNVAL) == 0;
        }
        if (ready < 0 && errno != EINTR) {
            return false;
        }
    }
}

std::size_t Input::filter_text_mode(std::size_t raw_length) {
    std::uint8_t* const bytes = decoded_.data();
    std::size_t length = raw_length;
    if (const void* mark = std::memchr(bytes, end_of_file_mark, length)) {
        length = static_cast<std::size_t>(static_cast<const std::uint8_t*>(mark) - bytes);
        ended_ = true;
    }
    const void* first_cr = std::memchr(bytes, carriage_return, length);
    if (first_cr == nullptr) {
        return length;
    }
    // From the first CR on, the bytes move down over the CRs before them: sixteen at a
    // time in an SSE2 register while they hold no CR, byte by byte where they do, so that
    // neither a CR LF text nor a text full of CRs costs more than a pass over it.
    std::size_t kept = static_cast<std::size_t>(static_cast<const std::uint8_t*>(first_cr) - bytes);
    std::size_t from = kept;
    constexpr std::size_t lane_count = 16;
    const __m128i crs = _mm_set1_epi8(static_cast<char>(carriage_return));
    const auto move_down_bytewise = [&](std::size_t until) {
        for (; from < until; ++from) {
            const std::uint8_t byte = bytes[from];
            bytes[kept] = byte;
            kept += byte == carriage_return ? 0 : 1;
        }
    };
    while (length - from >= lane_count) {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): an unaligned load
        const __m128i lane = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + from));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(lane, crs)) != 0) {
            move_down_bytewise(from + lane_count);
            continue;
        }
        // Ends no later than the lane just loaded: nothing unread is overwritten.
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): an unaligned store
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + kept), lane);
        kept += lane_count;
        from += lane_count;
    }
    move_down_bytewise(length);
    return kept;
}

void Input::decode_utf8(std::size_t raw_length) {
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
