/*
 * Turns the test's own environment and a list of changes into what execve takes. The locale
 * functions return change lists only, which take effect once merged_environment applies them.
 * exec_pointers then points into the merged strings without copying them.
 */
#include "tests/support/environment.h"

#include <unistd.h>

#include <algorithm>

namespace test_support {

std::vector<std::string> merged_environment(const std::vector<std::string>& extra_env) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        env.emplace_back(*entry);
    }
    for (const auto& change : extra_env) {
        const bool removes = change.find('=') == std::string::npos;
        // The name keeps its "=", so a change to LANG erases "LANG=..." but leaves "LANGUAGE=..."
        // alone. Erasing before adding leaves one entry for a changed name.
        const auto name = removes ? change + "=" : change.substr(0, change.find('=') + 1);
        std::erase_if(env, [&](const std::string& e) { return e.starts_with(name); });
        if (!removes) {
            env.push_back(change);
        }
    }
    return env;
}

std::vector<std::string> posix_locale_env() {
    return {"LC_ALL", "LC_CTYPE", "LANG", "LOCPATH"};
}

std::optional<std::vector<std::string>> latin1_locale_env() {
    const std::string directory = TEST_SUPPORT_LATIN1_LOCALE_DIR;
    if (directory.empty()) {
        return std::nullopt;
    }
    return std::vector<std::string>{"LC_CTYPE", "LANG", "LOCPATH=" + directory,
                                    "LC_ALL=de_DE.ISO-8859-1"};
}

std::vector<char*> exec_pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    result.reserve(strings.size() + 1);
    for (auto& s : strings) {
        result.push_back(s.data());
    }
    result.push_back(nullptr);
    return result;
}

}  // namespace test_support
