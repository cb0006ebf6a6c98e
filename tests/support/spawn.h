// Running a built program as a child process, the way a user's shell does, and
// collecting everything it gives back. Without GoogleTest: what the harness could not do
// is said in the result, for the test layer (process.h) to fail the test with and for a
// plain program (a bench) to print.
#pragma once

#include <chrono>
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
    // Empty when the program ran as asked; else what went wrong in the harness (a pipe or
    // fork that failed, the time limit passed), and the fields above hold what there was.
    std::string failure;
};

// A program to run and how: designated initialisers name what differs from the usual
// (`run({.program = path, .args = {"--help"}})`). The `{}` initialisers stay, though
// clang-tidy calls them redundant: without them gcc's -Wmissing-field-initializers warns
// at every designated initialiser that leaves a member out.
// NOLINTBEGIN(readability-redundant-member-init)
struct Spawn {
    std::string program{};
    // Passed after the program name.
    std::vector<std::string> args{};
    // Standard input's bytes, on a pipe or in a file as `kind` says.
    std::string input{};
    StdinKind kind = StdinKind::pipe;
    // The child's environment: the test's own, changed by these for the child alone.
    // "NAME=value" sets a variable, a bare "NAME" removes it; later ones win.
    std::vector<std::string> env{};
    // Where standard output goes (e.g. "/dev/full"); empty: a pipe the test collects.
    std::string stdout_path{};
    // Past this the program and whatever it started are killed and the run fails: a
    // program that hangs must not hang the suite. Generous for a loaded machine and the
    // sanitizers.
    std::chrono::milliseconds timeout = std::chrono::seconds(60);
};
// NOLINTEND(readability-redundant-member-init)

// Runs the program under peak_rss_probe and collects everything it gives back. Feeding
// and collecting happen at once, so a program that writes a lot before reading all its
// input does not deadlock. Never throws for the program's sake: see `failure`.
ProcessResult spawn_and_collect(const Spawn& spawn);

// The path of the built program (or test helper) `name`, in the directory CMake hands
// every test as SUITE_BIN_DIR; throws std::runtime_error when that is not set.
std::string built_program_path(std::string_view name);

}  // namespace test_support
