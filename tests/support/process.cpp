/*
 * Passes work on to the harness calls and turns the failures they report into non-fatal GoogleTest
 * failures, so the caller still gets a value to go on with.
 */
#include "tests/support/process.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace test_support {

ProcessResult run(const Spawn& spawn) {
    ProcessResult result = spawn_and_collect(spawn);
    if (!result.failure.empty()) {
        ADD_FAILURE() << result.failure;
    }
    return result;
}

std::string program_path(std::string_view name) {
    try {
        return built_program_path(name);
    } catch (const std::runtime_error& error) {
        ADD_FAILURE() << error.what();
        return "/nonexistent/" + std::string(name);
    }
}

}  // namespace test_support
