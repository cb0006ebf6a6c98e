#include "tests/support/temporary_directory.h"

#include <cerrno>
#include <cstdlib>  // mkdtemp, from POSIX
#include <system_error>

namespace test_support {

// std::filesystem has no way to make a directory under a name nobody else can take
// first; mkdtemp makes it in one step, readable by its owner alone.
TemporaryDirectory::TemporaryDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "suite_test.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    }
    path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
    // A destructor must not throw; what cannot be removed stays behind.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace test_support
