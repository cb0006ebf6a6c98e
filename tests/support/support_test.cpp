// The harness itself, against programs every machine has, so that a fault in it is not
// mistaken for a fault of the suite.
#include <gtest/gtest.h>

#include "tests/support/process.h"
#include "tests/support/pty.h"

namespace {

using test_support::PtySession;
using test_support::run_process;
using test_support::StdinKind;

TEST(RunProcess, FeedsStdinAndCollectsBothStreamsAndTheStatus) {
    const auto result = run_process("/bin/sh", "in", {"GREETING=hi"}, StdinKind::pipe,
                                    {"-c", "cat; printf \"$GREETING\" >&2; exit 7"});
    EXPECT_EQ(result.out, "in");
    EXPECT_EQ(result.err, "hi");
    EXPECT_EQ(result.exit_code, 7);
    EXPECT_GT(result.max_rss_kb, 0);
}

TEST(RunProcess, GivesStdinAsARegularFileOrClosed) {
    EXPECT_EQ(
        run_process("/bin/sh", "x", {}, StdinKind::file, {"-c", "test -f /dev/stdin && cat"}).out,
        "x");
    EXPECT_EQ(
        run_process("/bin/sh", "", {}, StdinKind::closed, {"-c", "cat 2>/dev/null; echo $?"}).out,
        "1\n");
}

TEST(RunProcess, MovesLargeAmountsBothWaysWithoutDeadlock) {
    const std::string big(8 << 20, 'x');
    EXPECT_EQ(run_process("/bin/cat", big).out.size(), big.size());
}

TEST(RunProcess, PeakMemoryIsTheChildsOwnNotTheTestProcesss) {
    // The test process holds 64 MiB while the child runs; the child itself stays small.
    std::string held(64 << 20, 'x');
    const auto result = run_process("/bin/sh", "", {}, StdinKind::pipe, {"-c", "sleep 0.3"});
    EXPECT_GT(result.max_rss_kb, 0);
    EXPECT_LT(result.max_rss_kb, 16 * 1024) << "held " << held.size() << " bytes";
}

TEST(PtySession, TypedLineIsEchoedAndRead) {
    PtySession session("/bin/sh");
    session.type("echo ready-$((6*7))\n");
    EXPECT_TRUE(session.wait_for("ready-42"));
    EXPECT_TRUE(session.is_waiting_for_input());
    session.type("exit 5\n");
    EXPECT_EQ(session.wait_exit(), 5);
}

}  // namespace
