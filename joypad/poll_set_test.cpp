/*
 * Checks the wait and its dispatch without a real poll: descriptors are plain numbers and revents
 * are set by hand. The parameterized half compares the set that poll_set builds with the
 * expectations in each row. The other half gives dispatch a set from ready_set and reads back what
 * RecordingTakers noted, where the order of the notes counts as much as their text.
 */
#include "joypad/poll_set.h"

#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace joypad {
namespace {

using std::chrono::milliseconds;

// These numbers are never polled; they differ so that a descriptor put into the wrong slot fails
// the comparison.
constexpr PollSources sources{.keys = 0, .reader_watch = 7, .wake = 8, .fifo_write = 9};
constexpr PollSources without_inotify{.keys = 0, .reader_watch = -1, .wake = 8, .fifo_write = 9};

struct PollCase {
    const char* name;
    PollSources sources;
    bool reading;
    std::optional<milliseconds> next_release;
    // Expected in the last slot: 9 while someone reads, otherwise -1, an entry that poll skips.
    int reader_leaving_fd;
    int timeout_ms;
};

class PollSetCases : public ::testing::TestWithParam<PollCase> {};

TEST_P(PollSetCases, WatchesWhatTheStateCanChangeBy) {
    const PollCase& c = GetParam();
    const milliseconds now{1000};
    const PollSet set = poll_set(c.sources, c.reading, c.next_release, now);
    EXPECT_EQ(set.watched[PollSet::keys].fd, c.sources.keys);
    EXPECT_EQ(set.watched[PollSet::reader_coming].fd, c.sources.reader_watch);
    EXPECT_EQ(set.watched[PollSet::wake].fd, c.sources.wake);
    for (const std::size_t readable : {PollSet::keys, PollSet::reader_coming, PollSet::wake}) {
        EXPECT_EQ(set.watched[readable].events, POLLIN);
    }
    // A leaving reader shows as POLLERR on the write end, which poll reports unasked.
    EXPECT_EQ(set.watched[PollSet::reader_leaving].fd, c.reader_leaving_fd);
    EXPECT_EQ(set.watched[PollSet::reader_leaving].events, 0);
    EXPECT_EQ(set.timeout_ms, c.timeout_ms);
    for (const pollfd& watched : set.watched) {
        EXPECT_EQ(watched.revents, 0);
    }
}

// The loop's time is 1000 in each row, so without inotify and without a reader the next look falls
// at 1250. A release at 1100 comes before it and gives 100; one at 1400 comes after it and leaves
// 250. Releases at 1000 and 900 both give 0.
INSTANTIATE_TEST_SUITE_P(
    PollSet, PollSetCases,
    ::testing::Values(
        PollCase{"NobodyReadsInotifyWatches", sources, false, std::nullopt, -1, -1},
        PollCase{"SomeoneReads", sources, true, std::nullopt, 9, -1},
        PollCase{"NobodyReadsNoInotifyLooksAgain", without_inotify, false, std::nullopt, -1,
                 static_cast<int>(refresh_interval.count())},
        PollCase{"SomeoneReadsNoInotifyNeedsNoLook", without_inotify, true, std::nullopt, 9, -1},
        PollCase{"AReleaseComing", sources, true, milliseconds{1040}, 9, 40},
        PollCase{"AReleaseBeforeTheLook", without_inotify, false, milliseconds{1100}, -1, 100},
        PollCase{"ALookBeforeTheRelease", without_inotify, false, milliseconds{1400}, -1, 250},
        PollCase{"AReleaseDue", sources, false, milliseconds{1000}, -1, 0},
        PollCase{"AReleaseOverdue", sources, false, milliseconds{900}, -1, 0}),
    [](const ::testing::TestParamInfo<PollCase>& param_info) {
        // GoogleTest builds the test's name from this, so a row's name must be unique and hold
        // only letters, digits and underscores.
        return std::string(param_info.param.name);
    });

// Records what the dispatch took, in order.
class RecordingTakers final : public PollTakers {
  public:
    int noted_signal() const override { return noted; }
    void drain_wake() override { taken.emplace_back("wake"); }
    milliseconds now() const override {
        // Noted so that a test can tell whether dispatch got as far as the clock; mutable because
        // now() is const.
        clock_read = true;
        return milliseconds{500};
    }
    void drain_reader_watch() override { taken.emplace_back("watch"); }
    bool take_keys(milliseconds at) override {
        taken.push_back("keys at " + std::to_string(at.count()));
        return keys_go_on;
    }

    int noted = 0;
    // False stands for keys that end joypad.
    bool keys_go_on = true;
    mutable bool clock_read = false;
    std::vector<std::string> taken;
};

// Starts from a set with nobody reading, so the reader_leaving entry has descriptor -1 and its
// revents stay 0.
PollSet ready_set(short keys, short watch, short wake) {
    PollSet set = poll_set(sources, false, std::nullopt, milliseconds{0});
    set.watched[PollSet::keys].revents = keys;
    set.watched[PollSet::reader_coming].revents = watch;
    set.watched[PollSet::wake].revents = wake;
    return set;
}

TEST(PollDispatch, TakesEachReadyDescriptorOnceInItsOrder) {
    RecordingTakers takers;
    // The wake-up comes first although the keys have the lowest slot, and the 500 in the keys'
    // note shows that take_keys gets the same clock reading that dispatch returns.
    const Dispatched all = dispatch(3, ready_set(POLLIN, POLLIN, POLLIN), takers);
    EXPECT_EQ(takers.taken, (std::vector<std::string>{"wake", "watch", "keys at 500"}));
    EXPECT_EQ(all.after, milliseconds{500});
    EXPECT_EQ(all.ending_signal, 0);

    takers.taken.clear();
    // A terminal gone shows as POLLHUP: the keys' read finds its end.
    EXPECT_EQ(dispatch(1, ready_set(POLLHUP, 0, 0), takers).after, milliseconds{500});
    EXPECT_EQ(takers.taken, std::vector<std::string>{"keys at 500"});

    takers.taken.clear();
    // A time-out, or a poll cut short by a signal, takes nothing but gives the time.
    for (const int ready : {0, -1}) {
        // The revents are filled in on purpose: a `ready` of 0 or -1 must win over whatever they
        // hold.
        EXPECT_EQ(dispatch(ready, ready_set(POLLIN, POLLIN, POLLIN), takers).after,
                  milliseconds{500});
    }
    EXPECT_TRUE(takers.taken.empty());
}

TEST(PollDispatch, EndsAtTheKeysThatQuitOrANotedSignal) {
    RecordingTakers takers;
    takers.keys_go_on = false;
    // The watch is still drained before the keys quit, and `after` stays empty although the clock
    // was read.
    const Dispatched quit = dispatch(2, ready_set(POLLIN, POLLIN, 0), takers);
    EXPECT_EQ(quit.after, std::nullopt);
    EXPECT_EQ(quit.ending_signal, 0);
    EXPECT_EQ(takers.taken, (std::vector<std::string>{"watch", "keys at 500"}));

    RecordingTakers signalled;
    signalled.noted = SIGTERM;
    const Dispatched ended = dispatch(2, ready_set(POLLIN, 0, POLLIN), signalled);
    EXPECT_EQ(ended.after, std::nullopt);
    EXPECT_EQ(ended.ending_signal, SIGTERM);
    // Nothing more is taken: no key is to act once an end was asked for.
    EXPECT_TRUE(signalled.taken.empty());
    EXPECT_FALSE(signalled.clock_read);
}

}  // namespace
}  // namespace joypad
