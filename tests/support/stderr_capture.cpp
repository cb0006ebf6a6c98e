/*
 * Points standard error's descriptor at another file and puts it back from a saved duplicate; the
 * capture uses a nameless temporary file and reads it by offset.
 */
#include "tests/support/stderr_capture.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace test_support {

namespace {

suite::UniqueFd unlinked_file() {
    std::string path = (std::filesystem::temp_directory_path() / "test-stderr-XXXXXX").string();
    suite::UniqueFd file(mkostemp(path.data(), O_CLOEXEC | O_APPEND));
    if (!file) {
        throw std::system_error(errno, std::generic_category(), "mkstemp " + path);
    }
    // The open descriptor keeps the data after the name is gone.
    unlink(path.c_str());
    return file;
}

}  // namespace

StandardErrorRedirection::StandardErrorRedirection(int fd)
    : saved_(fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0)) {
    if (!saved_ || dup2(fd, STDERR_FILENO) < 0) {
        throw std::system_error(errno, std::generic_category(), "redirecting standard error");
    }
}

StandardErrorRedirection::~StandardErrorRedirection() {
    dup2(saved_.get(), STDERR_FILENO);
}

// Members are destroyed in reverse order, so standard error is back in place before the file
// closes.
StandardErrorCapture::StandardErrorCapture() : file_(unlinked_file()), redirection_(file_.get()) {}

StandardErrorCapture::~StandardErrorCapture() = default;

std::string StandardErrorCapture::take() {
    std::string taken;
    char bytes[4096];
    for (;;) {
        // pread does not move the offset that standard error's duplicate shares; after 11 bytes
        // taken, the next call starts at 11.
        const ssize_t count = pread(file_.get(), bytes, sizeof bytes, taken_);
        if (count <= 0) {
            return taken;
        }
        taken.append(bytes, static_cast<std::size_t>(count));
        taken_ += count;
    }
}

}  // namespace test_support
