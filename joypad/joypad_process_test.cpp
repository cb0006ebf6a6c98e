// joypad as a user's shell starts it: what it says, what it leaves behind and its status
// when a start fails, and how it shows the names it is given.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/pty.h"
#include "tests/support/temporary_directory.h"

namespace {

namespace fs = std::filesystem;

using test_support::ProcessResult;

class JoypadProcess : public ::testing::Test {
  protected:
    void SetUp() override { joypad_ = test_support::program_path("joypad"); }
    ProcessResult run(const std::vector<std::string>& args) const {
        return test_support::run({.program = joypad_, .args = args});
    }

    std::string joypad_;
    test_support::TemporaryDirectory directory_;
};

TEST_F(JoypadProcess, NamesItIsGivenAreShownWithTheirControlBytesAsQuestionMarks) {
    const std::string clear_screen = "\x1b[2J";
    const ProcessResult missing = run({"--replay", directory_.in("x" + clear_screen + ".js")});
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_EQ(missing.err, "joypad: cannot open the recording " + directory_.in("x?[2J.js") +
                               ": No such file or directory\n");
    const ProcessResult unknown = run({"--x" + clear_screen});
    EXPECT_EQ(unknown.exit_code, 2);
    EXPECT_EQ(unknown.err.substr(0, unknown.err.find('\n')), "joypad: unknown option --x?[2J");

    // The FIFO's path in the help, at the terminal.
    const std::string fifo = directory_.in("pad" + clear_screen);
    test_support::PtySession joypad(joypad_, {}, 0, {fifo});
    ASSERT_TRUE(joypad.wait_for("JOYDEMO_DEVICE=" + directory_.in("pad?[2J") + " joydemo"))
        << joypad.output();
    EXPECT_EQ(joypad.output().find(clear_screen), std::string::npos);
    joypad.type("q");
    EXPECT_EQ(joypad.wait_exit(), 0);
}

}  // namespace
