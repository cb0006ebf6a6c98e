// Running a built program as a child process in a test: spawn.h's run, with what the
// harness could not do (a time-out, a pipe that failed) made a failure of the test.
#pragma once

#include <string>
#include <string_view>

#include "tests/support/spawn.h"

namespace test_support {

// Runs the program and collects everything it gives back (spawn_and_collect); fails the
// test with the result's `failure` when there is one, and returns the result all the
// same.
ProcessResult run(const Spawn& spawn);

// The path of the built program (or test helper) `name`, in the directory CMake hands
// every test as SUITE_BIN_DIR; fails the test when that is not set.
std::string program_path(std::string_view name);

}  // namespace test_support
