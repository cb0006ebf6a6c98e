/*
 * Feeds made-up replay steps to a progress line and compares every write, escape codes included.
 * Time is a plain number of milliseconds given with each step, so nothing sleeps and the limit
 * between two lines can be tested to the millisecond. Steps within a test share one line object,
 * so each result depends on the steps before it.
 */
#include "joypad/replay_progress.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace joypad {
namespace {

using std::chrono::milliseconds;

class ReplayProgressTest : public ::testing::Test {
  protected:
    // What the step at `at` ms writes.
    std::vector<std::string> step(const ReplayProgress& where, int at,
                                  std::optional<int> columns = 80) {
        std::vector<std::string> written;
        // Counts from the clock's epoch, not from now: only the gaps between steps matter.
        line.update(where, std::chrono::steady_clock::time_point{} + milliseconds{at}, columns,
                    sink(written));
        return written;
    }
    std::vector<std::string> finish() {
        std::vector<std::string> written;
        line.finish(sink(written));
        return written;
    }
    static ReplayProgressLine::Sink sink(std::vector<std::string>& written) {
        return [&written](const std::string& text) { written.push_back(text); };
    }
    ReplayProgressLine line;
};

using Lines = std::vector<std::string>;

TEST_F(ReplayProgressTest, SaysEachStepAndKeepsToTenLinesASecond) {
    constexpr std::size_t total = 300 * 8;
    EXPECT_EQ(
        step({.pass = 1, .waiting_for_reader = true, .bytes_sent = 0, .bytes_total = total}, 0),
        Lines{"\rpass 1: waiting for a reader\x1b[K"});
    // The reader came: news, however soon.
    EXPECT_EQ(step({.pass = 1, .bytes_sent = 8, .bytes_total = total}, 1),
              Lines{"\rpass 1: 1 of 300 records sent\x1b[K"});
    // 99 ms after the line at 1 ms, in the same pass and wait: one short of the interval, so
    // nothing is written.
    EXPECT_TRUE(step({.pass = 1, .bytes_sent = 16, .bytes_total = total}, 100).empty());
    // 100 ms after that line, and the interval is over. The step held back at 100 ms did not start
    // it anew.
    EXPECT_EQ(step({.pass = 1, .bytes_sent = 120 * 8, .bytes_total = total}, 101),
              Lines{"\rpass 1: 120 of 300 records sent\x1b[K"});
    // The last record is always shown, so the line ends on the whole count.
    EXPECT_EQ(step({.pass = 1, .bytes_sent = total, .bytes_total = total}, 102),
              Lines{"\rpass 1: 300 of 300 records sent\x1b[K"});
    // The next pass of a loop, and its wait, are news too.
    EXPECT_EQ(step({.pass = 2, .waiting_for_reader = true, .bytes_total = total}, 103),
              Lines{"\rpass 2: waiting for a reader\x1b[K"});
    EXPECT_EQ(step({.pass = 2, .bytes_sent = 8, .bytes_total = total}, 104),
              Lines{"\rpass 2: 1 of 300 records sent\x1b[K"});
    EXPECT_EQ(finish(), Lines{"\n"});
}

TEST_F(ReplayProgressTest, ThePassesLastLineSaysHowItEnded) {
    constexpr std::size_t total = 1088 * 8;
    using End = ReplayProgress::End;
    // The end chooses the wording: with End::none the same count would read 1088 of 1088.
    EXPECT_EQ(step({.pass = 1, .bytes_sent = total, .bytes_total = total, .end = End::all_sent}, 0),
              Lines{"\rpass 1: all 1088 records sent\x1b[K"});
    EXPECT_EQ(
        step({.pass = 2, .bytes_sent = 1080 * 8, .bytes_total = total, .end = End::reader_left}, 1),
        Lines{"\rpass 2: 1080 of 1088 records sent; the reader left\x1b[K"});
}

TEST_F(ReplayProgressTest, ALineNeverShownNeedsNoEnd) {
    EXPECT_TRUE(finish().empty());
}

TEST_F(ReplayProgressTest, IsCutShortOfTheTerminalsWidth) {
    const ReplayProgress waiting{.pass = 1, .waiting_for_reader = true};
    // Of the text 9 characters stay; the carriage return and the erase code are added after the
    // cut and not counted.
    EXPECT_EQ(step(waiting, 0, 10), Lines{"\rpass 1: w\x1b[K"});
    EXPECT_EQ(finish(), Lines{"\n"});
    ReplayProgressLine unknown_width;
    std::vector<std::string> written;
    unknown_width.update(waiting, {}, std::nullopt, sink(written));
    // A width of 1 is not cut, since nothing would be left. The time is the same as before, yet
    // the line is written because the wait ended.
    unknown_width.update({.pass = 1, .bytes_sent = 8, .bytes_total = 16}, {}, 1, sink(written));
    EXPECT_EQ(written, (Lines{"\rpass 1: waiting for a reader\x1b[K",
                              "\rpass 1: 1 of 2 records sent\x1b[K"}));
}

}  // namespace
}  // namespace joypad
