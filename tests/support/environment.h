// The environment a test hands to a child program: its own, with some variables set.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace test_support {

// The test's environment changed by `extra_env`: "NAME=value" sets a variable, a bare
// "NAME" removes it (as glibc's putenv does); later ones win.
std::vector<std::string> merged_environment(const std::vector<std::string>& extra_env);

// Changes for `extra_env` that leave a program in the POSIX locale whatever the test's
// own environment holds: every variable that could name another one removed.
std::vector<std::string> posix_locale_env();

// Changes for `extra_env` that put a program in a Latin-1 locale (de_DE.ISO-8859-1,
// made by the build), or nothing where the build could not make one.
std::optional<std::vector<std::string>> latin1_locale_env();

// NULL-ended pointers into `strings`, for execve; valid while `strings` lives unchanged.
std::vector<char*> exec_pointers(std::vector<std::string>& strings);

}  // namespace test_support
