// Running a built program as a child process, the way a user's shell does, and
// collecting everything it gives back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace test_support {

enum class StdinKind {
    pipe,    // the bytes arrive through a pipe
    file,    // the bytes are in a regular file
    closed,  // descriptor 0 is closed
};

struct ProcessResult {
    std::string out;
    std::string err;
    // The exit status, or minus the number of the signal that ended the program.
    int exit_code = 0;
    // The program's own peak resident size, measured by a small process that starts it,
    // so that the test process's pages do not count.
    long max_rss_kb = 0;
};

// Runs `program` with `stdin_bytes` on standard input and the test's own environment
// plus `extra_env` ("NAME=value" each; later ones win). Feeding and collecting happen
// at once, so a program that writes a lot before reading all its input does not
// deadlock. `args` are passed after the program name.
ProcessResult run_process(const std::string& program, std::string_view stdin_bytes,
                          const std::vector<std::string>& extra_env = {},
                          StdinKind kind = StdinKind::pipe,
                          const std::vector<std::string>& args = {});

// Runs `program` with standard output on `stdout_path` (e.g. "/dev/full").
ProcessResult run_process_with_stdout(const std::string& program, std::string_view stdin_bytes,
                                      const std::string& stdout_path);

// The path of a built program, from the environment variable `name` that CMake sets for
// the test; fails the test when it is missing.
std::string program_path(const char* environment_variable);

}  // namespace test_support
