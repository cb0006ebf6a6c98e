/*
 * Checks the message for a lost output in both spellings, the constant with its code page 437 byte
 * and the ASCII one written when --version fails.
 */
#include "common/lost_output.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "common/help_and_version.h"

namespace {

TEST(LostOutput, OneSentenceInCodePage437AndInTheAsciiOfHelp) {
    EXPECT_EQ(suite::lost_output_line, "Fehler: Die Ausgabe lie\xE1 sich nicht schreiben.\n");
    EXPECT_EQ(suite::lost_output_status, 1);
    // --help and --version, whose texts are ASCII, give it after the program's name.
    const suite::ProgramHelp help{"sumdemo", "Addiert.\n"};
    const char* const arguments[] = {"sumdemo", "--version"};
    // The statement runs in a child process, so neither the redirected output nor the exit reaches
    // the test runner. Every write to /dev/full fails with ENOSPC.
    EXPECT_EXIT(
        {
            const int full = ::open("/dev/full", O_WRONLY);
            ::dup2(full, STDOUT_FILENO);
            suite::answer_help_or_version(2, arguments, help);
        },
        ::testing::ExitedWithCode(suite::lost_output_status),
        "^sumdemo: Die Ausgabe liess sich nicht schreiben\\.\n$");
}

}  // namespace
