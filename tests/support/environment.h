// The environment a test hands to a child program: its own, with some variables set.
#pragma once

#include <string>
#include <vector>

namespace test_support {

// The test's environment changed by `extra_env`: "NAME=value" sets a variable, a bare
// "NAME" removes it (as glibc's putenv does); later ones win.
std::vector<std::string> merged_environment(const std::vector<std::string>& extra_env);

// NULL-ended pointers into `strings`, for execve; valid while `strings` lives unchanged.
std::vector<char*> exec_pointers(std::vector<std::string>& strings);

}  // namespace test_support
