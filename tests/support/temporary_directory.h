// A directory of a test's own under the system's temporary directory, for FIFOs, files
// and links a test makes: created with a unique name and removed with everything in it
// when the test ends, however it ends (a failed ASSERT included).
#pragma once

#include <filesystem>
#include <string>

namespace test_support {

class TemporaryDirectory {
  public:
    // Throws std::system_error when the directory cannot be made; the test then fails
    // with that message.
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string string() const { return path_.string(); }
    // The path of `name` inside the directory.
    std::string in(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

}  // namespace test_support
