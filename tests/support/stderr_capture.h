// What the test process writes to its own standard error while a capture lives, for code
// under test that reports there: the test reads the report instead of leaving it in its
// log.
#pragma once

#include <string>

#include "common/unique_fd.h"

namespace test_support {

// Standard error on `fd` while it lives, for a test that checks a report where it really
// goes (a terminal, whose modes shape it) rather than in a file.
class StandardErrorRedirection {
  public:
    // Throws std::system_error when standard error cannot be moved; it is then as it was.
    explicit StandardErrorRedirection(int fd);
    // Puts the test's standard error back.
    ~StandardErrorRedirection();
    StandardErrorRedirection(const StandardErrorRedirection&) = delete;
    StandardErrorRedirection& operator=(const StandardErrorRedirection&) = delete;

  private:
    suite::UniqueFd saved_;
};

class StandardErrorCapture {
  public:
    // Throws std::system_error when the capture cannot be set up; standard error is then
    // as it was.
    StandardErrorCapture();
    // Puts the test's standard error back.
    ~StandardErrorCapture();
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    // What arrived since the last take.
    std::string take();

  private:
    // An unlinked file rather than a pipe: it takes any amount, so a report longer than
    // a pipe holds neither blocks the test nor is cut short.
    suite::UniqueFd file_;
    StandardErrorRedirection redirection_;
    off_t taken_ = 0;
};

}  // namespace test_support
