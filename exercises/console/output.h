// Standard output and standard error of an exercise as text streams.
//
// Every line feed written goes out as CR LF. A terminal in a UTF-8 locale gets each code
// page 437 byte beyond ASCII as its UTF-8 character; everywhere else the bytes pass
// unchanged. Standard output is unbuffered at a terminal and written in blocks of 512
// bytes to a file or pipe; standard error is always unbuffered.
#pragma once

#include <string_view>

namespace console {

class Output {
public:
    static Output& standard_output();
    static Output& standard_error();

    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // Writes the bytes of one formatted output. A write that fails ends the program
    // through `report_write_failure` (program_end.h).
    void write(std::string_view text);

    // Writes out what the block buffer holds. False when that write failed.
    [[nodiscard]] bool flush();

    bool is_terminal() const;

private:
    Output(int descriptor, bool buffered);
    // (implementation state)
};

}  // namespace console
