// Standard input of an exercise as a text stream with one pending byte.
//
// The stream drops every CR byte, ends at a 0x1A byte (nothing behind it is read) and,
// when it is a terminal in a UTF-8 locale, turns what the user types into code page 437
// bytes ("?" for a character that code page 437 lacks). A terminal is read a line at a
// time, as the user ends each line with Enter; a file or pipe in blocks of 512 bytes.
// A regular file is read ahead in larger blocks, but taken 512 bytes at a time, and what
// was read ahead is given back at the end (`give_back_read_ahead`), so that the program
// after it finds the offset where 512-byte reads would have left it. A read that fails
// is no end: it ends the program with its report (`report_read_failure`).
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/cp437.h"

namespace console {

class Input {
  public:
    static constexpr int end = -1;

    // Standard input (descriptor 0). Whether it is a terminal and whether the terminal
    // speaks UTF-8 is decided at its first use, once.
    static Input& standard();

    // How a stand-in of `bytes` hands them out: as a file does, in blocks of 512 bytes,
    // or as a terminal does, one line (at most 512 bytes of it) per read, its UTF-8
    // turned into code page 437 for a terminal in a UTF-8 locale.
    enum class Source { file, terminal, utf8_terminal };

    // Reads `bytes` as if they came from `source`: the tests' and fuzzers' stand-in.
    explicit Input(std::string_view bytes, Source source = Source::file);
    // The bytes are not copied: a temporary string would be gone before they are read.
    template <typename Temporary>
    requires std::same_as<Temporary, std::string>
    // NOLINTNEXTLINE(bugprone-forwarding-reference-overload): deleted, it hides nothing
    explicit Input(Temporary&& bytes, Source source = Source::file) = delete;

    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // The pending byte (0 to 255), or `end`. Waits for the next line or block when
    // nothing is pending. Inline for the common case, since every reader calls it per byte.
    int peek() { return position_ < length_ ? decoded_[position_] : peek_after_refill(); }

    // Takes the pending byte; does nothing at the end.
    void advance() {
        if (position_ < length_) {
            ++position_;
        }
    }

    // The bytes that are ready now, the pending one first; empty when the next `peek`
    // has to wait for input. A reader that walks them with an index of its own keeps its
    // position in a register and hands back what it took with `advance_by`.
    std::span<const std::uint8_t> ready() const {
        return {decoded_.data() + position_, length_ - position_};
    }

    // Takes the first `count` of the ready bytes (at most as many as there are).
    void advance_by(std::size_t count) { position_ += count; }

    // At a terminal, drops the rest of the line being read, its line feed included, so
    // that the next read waits for a new line. For a file or pipe, does nothing.
    void discard_pending();

    bool is_terminal() {
        open();
        return terminal_;
    }

    // Moves the offset of a regular file read ahead back to where 512-byte reads would
    // have left it; every way an exercise ends calls it (program_end.h). Nothing else is
    // read afterwards. Does nothing for any other stream, or when nothing is read ahead.
    void give_back_read_ahead();

  private:
    constexpr explicit Input(int descriptor) noexcept : descriptor_(descriptor) {}

    // Finds out, at the first use, whether the descriptor is a terminal.
    void open();

    int peek_after_refill();
    // Reads the next raw chunk and decodes it into `decoded_`. False at the end.
    bool refill();
    // Reads at most 512 bytes into `into`; 0 at the end.
    std::size_t read_raw(std::uint8_t* into);
    // The same 512 bytes as a read of the descriptor would give, out of the read-ahead.
    std::size_t take_read_ahead(std::uint8_t* into);
    // One read of the descriptor, waited out when it is non-blocking; 0 at the end. A read
    // that fails ends the program (`report_read_failure`, program_end.h).
    std::size_t read_descriptor(std::uint8_t* into, std::size_t size) const;
    // Waits until a non-blocking descriptor has something to read; false when it cannot.
    bool wait_until_readable() const;
    // Drops CR bytes and ends at 0x1A, in place, over a whole chunk at once.
    std::size_t filter_text_mode(std::size_t raw_length);
    void decode_utf8(std::size_t raw_length);
    void append(std::uint8_t byte);

    static Input standard_input_;

    int descriptor_ = -1;  // -1: read from `memory_`
    bool opened_ = false;
    std::string_view memory_;
    bool terminal_ = false;
    bool translate_utf8_ = false;
    bool reads_ahead_ = false;     // a regular file, read through the one read-ahead block
    bool ended_ = false;           // end of file or a 0x1A byte
    bool line_continues_ = false;  // the last terminal chunk stopped short of its line feed
    cp437::Utf8Decoder utf8_;
    // Only a UTF-8 terminal's chunks pass through here; other chunks are read straight
    // into `decoded_` and filtered there.
    std::array<std::uint8_t, 512> raw_{};
    // A chunk decodes to at most one byte more than it has: a UTF-8 sequence broken off
    // at the chunk's first byte yields its "?" besides that byte.
    std::array<std::uint8_t, 512 + 1> decoded_{};
    std::size_t position_ = 0;
    std::size_t length_ = 0;
};

// Blank and 0x09 to 0x0D; bytes 0x80 to 0xFF are never white space.
constexpr bool is_white_space(int byte) {
    return byte == 0x20 || (byte >= 0x09 && byte <= 0x0D);
}

// Passes over white space, empty lines included, waiting for more input as needed.
void skip_white_space(Input& input);

}  // namespace console
