#include "common/lost_output.h"

#include <gtest/gtest.h>

#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "common/help_and_version.h"
#include "tests/support/child.h"
#include "tests/support/stderr_capture.h"

namespace {

TEST(LostOutput, OneSentenceInCodePage437AlsoAfterTheNameInHelp) {
    EXPECT_EQ(suite::lost_output_line, "Fehler: Die Ausgabe lie\xE1 sich nicht schreiben.\n");
    EXPECT_EQ(suite::lost_output_status, 1);
    // --help and --version give it after the program's name, into a file as code page 437
    // with CR LF as the exercises write it.
    const suite::ProgramHelp help{"sumdemo", "Addiert.\n"};
    const char* const arguments[] = {"sumdemo", "--version"};
    test_support::StandardErrorCapture errors;
    const auto child = test_support::run_in_child([&] {
        const int full = ::open("/dev/full", O_WRONLY);
        ::dup2(full, STDOUT_FILENO);
        suite::answer_help_or_version(2, arguments, help);
        return -1;
    });
    EXPECT_EQ(child.exit_code, suite::lost_output_status) << child.failure;
    EXPECT_EQ(errors.take(), "sumdemo: Die Ausgabe lie\xE1 sich nicht schreiben.\r\n");
}

}  // namespace
