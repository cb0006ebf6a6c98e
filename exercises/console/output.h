// Standard output and standard error of an exercise as text streams.
//
// Every line feed ends its line as CR LF: files, pipes and a terminal that passes bytes
// unchanged get CR LF; a terminal that itself turns each LF into CR LF (ONLCR with OPOST)
// gets the LF alone, so that it too shows CR LF rather than CR CR LF. A terminal in a
// UTF-8 locale gets each code page 437 byte beyond ASCII as its UTF-8 character;
// everywhere else the bytes pass unchanged. Standard output is unbuffered at a terminal and written
// in blocks of 512 bytes to a file or pipe; standard error is always unbuffered.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace console {

class Output {
  public:
    static constexpr std::size_t block_size = 512;

    static Output& standard_output();
    static Output& standard_error();

    // A stream on `descriptor` that behaves as standard output does: the tests' way to
    // watch what reaches a pipe.
    constexpr explicit Output(int descriptor) noexcept : descriptor_(descriptor) {}

    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // Writes the bytes of one formatted output. A write to standard output that fails
    // ends the program through `report_write_failure` (program_end.h); a failed write to
    // standard error is dropped, as there is nowhere left to report it.
    void write(std::string_view text);

    // Writes out what the block buffer holds. False when that write failed.
    [[nodiscard]] bool flush();

    bool is_terminal();

  private:
    enum class Role { output, error };

    constexpr Output(int descriptor, Role role) noexcept : descriptor_(descriptor), role_(role) {}

    // Whether the stream is a terminal, and what follows from it, is found out at the
    // first use rather than at start-up.
    void open();
    // Takes bytes already in their outside form (CR LF, UTF-8 at a terminal).
    void emit(const char* bytes, std::size_t length);
    [[nodiscard]] bool write_all(const char* bytes, std::size_t length) const;
    void write_failed();

    static Output output_stream_;
    static Output error_stream_;

    int descriptor_ = -1;
    Role role_ = Role::output;
    bool opened_ = false;
    bool terminal_ = false;
    bool buffered_ = false;
    bool translate_utf8_ = false;
    bool terminal_adds_carriage_return_ = false;
    std::array<char, block_size> block_{};
    std::size_t block_length_ = 0;
};

}  // namespace console
