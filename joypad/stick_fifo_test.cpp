/*
 * Drives StickFifo from the reader's side: the tests open the same path, read js_event records
 * back and compare them with what was published. Writer and reader share one thread, so the
 * reading ends are opened non-blocking, and an empty pipe shows as a failed read instead of a
 * hang. The cases follow a FIFO from being made or found, through publishing with and without a
 * reader, to the centring and removal done by the destructor or by last_words. Each test has its
 * own path, but last_words works on process-wide state that the StickFifo constructor fills.
 */
#include "joypad/stick_fifo.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/temporary_directory.h"

namespace joypad {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test. The StickFifo objects are locals of the test
// bodies, so they are destroyed before the directory object they work in.
class StickFifoTest : public testing::Test {
  protected:
    // Everything a reader opening the device now finds in it.
    static std::vector<js_event> read_as_joydemo(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
        EXPECT_GE(fd, 0);
        std::vector<js_event> events;
        std::array<js_event, 16> buffer{};
        for (;;) {
            const ssize_t count = ::read(fd, buffer.data(), sizeof buffer);
            // Zero means that no writer has the FIFO open, and -1 with EAGAIN that one has but the
            // pipe is empty; either way everything there has been read.
            if (count <= 0) {
                break;
            }
            EXPECT_EQ(count % static_cast<ssize_t>(sizeof(js_event)), 0);
            events.insert(events.end(), buffer.begin(),
                          buffer.begin() + count / static_cast<ssize_t>(sizeof(js_event)));
        }
        ::close(fd);
        return events;
    }

    // Must stay the first member: directory_ and path_ are initialised from it, and members are
    // initialised in the order they are declared.
    test_support::TemporaryDirectory temporary_;
    const fs::path& directory_ = temporary_.path();
    std::string path_ = temporary_.in("stick");
};

// A js_event without its time, so that records can be compared whatever the clock said. The fields
// are int because the 8-bit type and number would be printed as characters in a failure message.
struct Seen {
    int type = 0;
    int number = 0;
    int value = 0;
    friend bool operator==(const Seen&, const Seen&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Seen& seen) {
        return out << "type " << seen.type << " number " << seen.number << " value " << seen.value;
    }
};

Seen seen(const js_event& event) {
    // The type is taken unmasked, so a record marked as initial compares unequal to the same
    // record without JS_EVENT_INIT.
    return {event.type, event.number, event.value};
}

// The second publish first takes back the four unread records of the first, so one snapshot is
// left, not two. Its records come in the order X, Y, fire_1, fire_2.
TEST_F(StickFifoTest, AReaderOpeningLaterFindsOnlyTheLatestState) {
    StickFifo fifo(path_);
    EXPECT_TRUE(fs::is_fifo(path_));
    fifo.publish(PadState{}, 1, true);
    fifo.publish(PadState{.x_value = axis_extreme, .fire_1 = true}, 2, false);
    EXPECT_TRUE(fifo.unread());

    const std::vector<js_event> events = read_as_joydemo(path_);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(seen(events[0]), (Seen{JS_EVENT_AXIS, 0, 32767}));
    EXPECT_EQ(seen(events[1]), (Seen{JS_EVENT_AXIS, 1, 0}));
    EXPECT_EQ(seen(events[2]), (Seen{JS_EVENT_BUTTON, 0, 1}));
    EXPECT_EQ(seen(events[3]), (Seen{JS_EVENT_BUTTON, 1, 0}));
    EXPECT_FALSE(fifo.unread());
}

// A write to a FIFO that nobody reads would raise SIGPIPE. publish holds a read end of its own
// during the write, and the data outlives that end because the write end stays open.
TEST_F(StickFifoTest, OutlivesItsReadersAndServesTheNextOne) {
    StickFifo fifo(path_);
    fifo.publish(PadState{}, 1, true);
    EXPECT_EQ(read_as_joydemo(path_).size(), 4u);
    // The reader is gone; writing again must neither fail nor stop the writer.
    fifo.publish(PadState{.y_value = -axis_extreme}, 2, true);
    const std::vector<js_event> events = read_as_joydemo(path_);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(seen(events[1]), (Seen{JS_EVENT_AXIS | JS_EVENT_INIT, 1, -32767}));
}

TEST_F(StickFifoTest, TellsWhetherAnyoneReadsAndRefillsAfterAReaderLeft) {
    StickFifo fifo(path_);
    EXPECT_FALSE(fifo.reader_present());
    fifo.publish(PadState{.x_value = -axis_extreme}, 1, false);
    const int reader = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(fifo.reader_present());
    std::array<js_event, 8> drained{};
    EXPECT_EQ(::read(reader, drained.data(), sizeof drained), 4 * 8);
    // An empty pipe is not enough for a refill: a reader that is still there already knows the
    // state.
    EXPECT_FALSE(fifo.refill(PadState{.x_value = -axis_extreme}, 2)) << "it has everything";
    ::close(reader);
    EXPECT_FALSE(fifo.reader_present());
    EXPECT_TRUE(fifo.refill(PadState{.x_value = -axis_extreme}, 3));
    EXPECT_FALSE(fifo.refill(PadState{.x_value = -axis_extreme}, 4)) << "it waits already";

    // Opened right after, as joydemo run again would.
    const std::vector<js_event> events = read_as_joydemo(path_);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(seen(events[0]), (Seen{JS_EVENT_AXIS | JS_EVENT_INIT, 0, -32767}));
    // Time 3 shows that the refill at time 4, refused because a snapshot was waiting, wrote
    // nothing. The refilled records carry JS_EVENT_INIT although the publish at time 1 did not ask
    // for it.
    EXPECT_EQ(events[0].time, 3u);
}

TEST_F(StickFifoTest, AStepIsPushedForOneOfJoydemosReadsAfterTheWakeUpsRead) {
    StickFifo fifo(path_);
    const PadState rest{.x_value = axis_extreme};
    const PadState pushed{.x_value = axis_extreme, .y_value = -axis_extreme};
    EXPECT_TRUE(fifo.publish_step(rest, pushed, 7).empty()) << "nobody to step for";
    EXPECT_FALSE(fifo.unread());

    const int reader = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // Leaves four unread records in the pipe, so that publish_step has something to take back.
    fifo.publish(rest, 6, false);
    const std::vector<unsigned char> sent = fifo.publish_step(rest, pushed, 7);
    // Read as joydemo reads: each read takes up to its bound and keeps the last record's
    // state (the unread snapshot before the step was taken back).
    constexpr std::size_t bound = StepPulse::reader_records_per_sample;
    std::vector<js_event> events(bound + 1);
    // Only the last Y record of a read counts. A positions-in-between view is not needed: records
    // before it in the same read are overwritten, just as a sample keeps the last state.
    const auto last_y_of_a_read = [&] {
        const ssize_t count = ::read(reader, events.data(), bound * sizeof(js_event));
        EXPECT_GT(count, 0);
        std::int16_t y = 0;
        for (ssize_t index = 0; index < count / static_cast<ssize_t>(sizeof(js_event)); ++index) {
            if (events[static_cast<std::size_t>(index)].type == JS_EVENT_AXIS &&
                events[static_cast<std::size_t>(index)].number == 1) {
                y = events[static_cast<std::size_t>(index)].value;
            }
        }
        return y;
    };
    // The first read takes exactly `bound` records, all of them pushed, and leaves the rest
    // snapshot in the pipe for the second read.
    EXPECT_EQ(last_y_of_a_read(), -axis_extreme) << "the pass that steps";
    EXPECT_EQ(last_y_of_a_read(), 0) << "the next pass";
    // The read fails instead of returning 0 because the pipe is empty while the writer still has
    // it open.
    EXPECT_LT(::read(reader, events.data(), sizeof(js_event)), 0) << "nothing more";
    EXPECT_EQ(sent.size(), bound * sizeof(js_event) + sizeof(Snapshot));
    EXPECT_FALSE(fifo.unread());
    ::close(reader);
}

// With a reader already there, the constructor can open its write end directly and needs no read
// end of its own for that.
TEST_F(StickFifoTest, KeepsAReaderThatHadTheFifoOpenBefore) {
    ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
    const int reader = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::array<js_event, 16> events{};
    {
        StickFifo fifo(path_);
        EXPECT_TRUE(fifo.reader_present());
        fifo.publish(PadState{.fire_1 = true}, 5, true);
        ASSERT_EQ(::read(reader, events.data(), sizeof events), 4 * 8);
        EXPECT_EQ(seen(events[2]), (Seen{JS_EVENT_BUTTON | JS_EVENT_INIT, 0, 1}));
    }
    // On the way out the stick at rest: a reader is never left with a button down.
    ASSERT_EQ(::read(reader, events.data(), sizeof events), 4 * 8);
    // Sent by the destructor at the end of the block, since the last state sent had fire_1 down.
    // centre reuses the time of the last publish, hence the 5 below, and does not mark the records
    // as initial.
    EXPECT_EQ(seen(events[2]), (Seen{JS_EVENT_BUTTON, 0, 0}));
    EXPECT_EQ(events[2].time, 5u);
    ::close(reader);
    EXPECT_TRUE(fs::is_fifo(path_)) << "a FIFO it did not make stays";
}

TEST_F(StickFifoTest, LastWordsLetGoOfTheStickAndRemoveTheFifo) {
    StickFifo fifo(path_);
    const int reader = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    fifo.publish(PadState{.x_value = axis_extreme, .fire_2 = true}, 7, false);
    std::array<js_event, 8> events{};
    // Empties the pipe, so that the next read can return nothing but the last words.
    ASSERT_EQ(::read(reader, events.data(), sizeof events), 4 * 8);
    // As a signal handler would call it, with the object still alive.
    StickFifo::last_words();
    ASSERT_EQ(::read(reader, events.data(), sizeof events), 4 * 8);
    EXPECT_EQ(seen(events[0]), (Seen{JS_EVENT_AXIS, 0, 0}));
    EXPECT_EQ(seen(events[3]), (Seen{JS_EVENT_BUTTON, 1, 0}));
    // last_words itself removed the FIFO, for `fifo` is still alive here. Its destructor later
    // finds that the path no longer names its FIFO and does not unlink again.
    EXPECT_FALSE(fs::exists(path_));
    ::close(reader);
}

TEST_F(StickFifoTest, OneJoypadPerFifo) {
    StickFifo fifo(path_);
    // std::system_error derives from std::runtime_error, so it has to be caught first; the other
    // way round, a failed call would pass for a refusal. Both objects live in one process, so the
    // lock must conflict between two opens of the same process.
    try {
        StickFifo second(path_);
        ADD_FAILURE() << "a second writer was let in";
    } catch (const std::system_error& error) {
        ADD_FAILURE() << "a refusal with a system error's text: " << error.what();
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "another joypad is sending on " + path_);
    }
    EXPECT_TRUE(fs::is_fifo(path_)) << "the first one's FIFO stays";
}

TEST_F(StickFifoTest, ARefusedSecondJoypadLeavesTheFirstAsItWas) {
    StickFifo fifo(path_);
    fifo.publish(PadState{.fire_1 = true}, 3, true);
    struct stat made {};
    ASSERT_EQ(::stat(path_.c_str(), &made), 0);
    // Refused alike whether a reader is there (the write end is enough to find the lock
    // taken) or not (a read end is needed for a moment, and takes nothing).
    for (const bool with_reader : {false, true}) {
        // Without a reader, opening the write end fails with ENXIO, and the second joypad goes
        // through a short-lived read end before it meets the lock. With one, it meets the lock
        // straight away.
        const int reader = with_reader ? ::open(path_.c_str(), O_RDONLY | O_NONBLOCK) : -1;
        EXPECT_THROW(StickFifo{path_}, std::runtime_error) << with_reader;  // a refusal
        struct stat after {};
        ASSERT_EQ(::stat(path_.c_str(), &after), 0) << "the FIFO stays in place";
        EXPECT_EQ(after.st_ino, made.st_ino);
        EXPECT_TRUE(fifo.unread()) << "nothing was taken from the pipe";
        if (reader >= 0) {
            ::close(reader);
        }
    }
    // Neither refused attempt may leave its read end open, or the first joypad would believe it
    // had a reader.
    EXPECT_FALSE(fifo.reader_present());
    const std::vector<js_event> events = read_as_joydemo(path_);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(seen(events[2]), (Seen{JS_EVENT_BUTTON | JS_EVENT_INIT, 0, 1}));
    // Made under a name of its own and moved into place: nothing else is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(directory_), fs::directory_iterator{}), 1);
}

TEST_F(StickFifoTest, RemovesOnlyTheFifoItMadeWhileThePathStillNamesIt) {
    const std::string other = (directory_ / "other").string();
    // The second round checks both ways out: last_words runs first, and the destructor still
    // follows at the end of the block.
    for (const bool by_signal : {false, true}) {
        {
            StickFifo fifo(path_);
            // A reader, so that the last words are not written into a pipe nobody reads.
            const int reader = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
            ASSERT_GE(reader, 0);
            // Replaced at its path meanwhile, by the user or a joypad that came after.
            ASSERT_EQ(::mkfifo(other.c_str(), 0600), 0);
            // The path now names another inode, while the write end and the reader still hold the
            // old FIFO. Comparing device and inode is what tells the two apart.
            ASSERT_EQ(::rename(other.c_str(), path_.c_str()), 0);
            if (by_signal) {
                StickFifo::last_words();
            }
            ::close(reader);
        }
        EXPECT_TRUE(fs::is_fifo(path_)) << "the one that took its place stays; " << by_signal;
        // Clears the path for the next round, whose StickFifo must make the FIFO itself; one that
        // it found would be left alone anyway, and the check would prove nothing.
        ASSERT_EQ(::unlink(path_.c_str()), 0);
    }
}

// 10000 snapshots of 32 bytes come to 320000 bytes, well past the 65536 a Linux pipe holds by
// default. If unread records were not taken back, later writes would fail and the reader would
// find the oldest states.
TEST_F(StickFifoTest, ManyUnreadPublicationsNeverFillThePipe) {
    StickFifo fifo(path_);
    for (std::uint32_t time_ms = 0; time_ms < 10000; ++time_ms) {
        fifo.publish(PadState{.fire_2 = time_ms % 2 == 0}, time_ms, false);
    }
    const std::vector<js_event> events = read_as_joydemo(path_);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[3].time, 9999u);
    // The last time, 9999, is odd, so fire_2 was up in the last state published.
    EXPECT_EQ(events[3].value, 0);
}

TEST_F(StickFifoTest, RemovesTheFifoItMadeAndKeepsOneItFound) {
    { StickFifo fifo(path_); }
    EXPECT_FALSE(fs::exists(path_));
    ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
    { StickFifo fifo(path_); }
    EXPECT_TRUE(fs::is_fifo(path_));
}

TEST_F(StickFifoTest, RefusesAPathTakenByAnotherKindOfFile) {
    const int fd = ::open(path_.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // A refusal says why in words of its own, without a system error's text after them.
    const auto refusal = [](const std::string& path) -> std::string {
        try {
            StickFifo fifo{path};
        } catch (const std::system_error& error) {
            return std::string("system error: ") + error.what();
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        return "taken";
    };
    EXPECT_EQ(refusal(path_), path_ + " exists and is not a FIFO");
    EXPECT_TRUE(fs::is_regular_file(path_));
    // Nor is a FIFO behind a symbolic link taken, as one planted in /tmp could be.
    const std::string fifo = (directory_ / "fifo").string();
    const std::string link = (directory_ / "link").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(fifo, link);
    // The constructor looks with lstat, which describes the link itself and not the FIFO it leads
    // to.
    EXPECT_EQ(refusal(link),
              link + " is a symbolic link; joypad takes only a FIFO of your own at that path");
    // A missing parent directory is a failed call, not a refusal: lstat reports ENOENT, the
    // constructor tries to make the FIFO, and mkfifo fails too.
    EXPECT_THROW(StickFifo{(directory_ / "missing" / "stick").string()}, std::system_error);
    // A FIFO that others may write into would let them move the stick.
    for (const ::mode_t mode : {0620u, 0602u}) {
        // std::to_string writes the mode in decimal, so 0620 gives the name "open400" and 0602
        // gives "open386".
        const std::string open_fifo = (directory_ / ("open" + std::to_string(mode))).string();
        ASSERT_EQ(::mkfifo(open_fifo.c_str(), 0600), 0);
        // chmod sets the mode exactly, whereas the mode given to mkfifo is narrowed by the umask,
        // which could strip the very write bit under test.
        ASSERT_EQ(::chmod(open_fifo.c_str(), mode), 0);
        std::string expected = open_fifo;
        expected += " is a FIFO that others may write to (chmod go-w ";
        expected += open_fifo;
        expected += ", or remove it)";
        EXPECT_EQ(refusal(open_fifo), expected) << mode;
        EXPECT_TRUE(fs::is_fifo(open_fifo));
    }
    // Readable by others is no harm.
    const std::string readable = (directory_ / "readable").string();
    ASSERT_EQ(::mkfifo(readable.c_str(), 0600), 0);
    ASSERT_EQ(::chmod(readable.c_str(), 0644), 0);
    EXPECT_EQ(refusal(readable), "taken");
    // Giving a file to another user takes root's rights, so this case is left out for ordinary
    // users. The mode stays 0600, which leaves the owner as the one reason to refuse.
    if (::geteuid() == 0) {
        // Another user's FIFO, as one planted at a path in /tmp would be.
        const std::string foreign = (directory_ / "foreign").string();
        ASSERT_EQ(::mkfifo(foreign.c_str(), 0600), 0);
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
        EXPECT_EQ(refusal(foreign),
                  foreign + " is a FIFO of another user; choose a path of your own");
    }
}

}  // namespace
}  // namespace joypad
