#include "joydemo/linux/linux_joystick.h"

#include "common/stick_fifo_locks.h"
#include "joydemo/linux/joystick_discovery.h"
#include "joydemo/testing/fake_event_device.h"
#include "joydemo/testing/manual_clock.h"
#include "tests/support/child.h"
#include "tests/support/temporary_directory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/joystick.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace joydemo {
namespace {

std::string record(std::uint8_t type, std::uint8_t number, std::int16_t value) {
    return testing::js_event_record(type, number, value);
}

TEST(JsEventDecoder, AxisValuesBecomeGamePortReadings) {
    struct Case {
        std::int16_t value;
        std::uint8_t reading;
    };
    const Case cases[] = {{-32767, 1}, {-32768, 0}, {-257, 127}, {-255, 128},
                          {0, 128},    {255, 128},  {256, 129},  {32767, 255}};
    for (const Case& c : cases) {
        EXPECT_EQ(JsEventDecoder::reading(c.value), c.reading) << c.value;
    }
}

TEST(JsEventDecoder, RecordsSetAxesAndButtonsAndSurviveBeingSplit) {
    JsEventDecoder decoder;
    JoystickState state;
    const std::string records = record(JS_EVENT_AXIS | JS_EVENT_INIT, 0, -32767) +
                                record(JS_EVENT_AXIS | JS_EVENT_INIT, 1, 32767) +
                                record(JS_EVENT_BUTTON | JS_EVENT_INIT, 1, 1) +
                                record(JS_EVENT_AXIS, 3, 0) + record(JS_EVENT_BUTTON, 2, 1);
    for (std::size_t start = 0; start < records.size(); start += 3) {
        decoder.feed(std::string_view(records).substr(start, 3), state);
    }
    EXPECT_EQ(state.axes, (std::array<std::uint8_t, 4>{1, 255, 0, 128}));
    EXPECT_EQ(state.buttons, (std::array<bool, 4>{false, true, true, false}));
    decoder.feed(record(JS_EVENT_BUTTON, 1, 0), state);
    EXPECT_FALSE(state.buttons[1]);
}

TEST(JsEventDecoder, RecordsThatMakeNoSenseAreSkipped) {
    JsEventDecoder decoder;
    JoystickState state;
    decoder.feed(record(JS_EVENT_AXIS, 4, 100) + record(JS_EVENT_BUTTON, 200, 1) +
                     record(0x40, 0, 100) + record(0, 0, 100),
                 state);
    EXPECT_EQ(state, JoystickState{});
    // A record cut off and forgotten does not shift the next ones.
    decoder.feed(record(JS_EVENT_AXIS, 0, 32767).substr(0, 5), state);
    decoder.drop_partial();
    decoder.feed(record(JS_EVENT_AXIS, 1, 32767), state);
    EXPECT_EQ(state.axes, (std::array<std::uint8_t, 4>{0, 255, 0, 0}));
}

// A temporary directory with FIFOs and files in it, a writer for them and the one manual
// clock of the fakes.
class JoystickFiles : public ::testing::Test {
  protected:
    void TearDown() override { close_writer(); }
    std::string in_directory(const std::string& name) const { return directory_.in(name); }
    void make_fifo(const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }
    void make_fifo() { make_fifo(path_); }
    void make_file(const std::string& path, const std::string& bytes) {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(fd);
    }
    void open_writer() {
        close_writer();
        writer_ = open(path_.c_str(), O_RDWR | O_NONBLOCK);
        ASSERT_GE(writer_, 0);
    }
    void close_writer() {
        if (writer_ >= 0) {
            close(writer_);
            writer_ = -1;
        }
    }
    void send(const std::string& bytes) {
        ASSERT_EQ(write(writer_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void let_pass(std::chrono::nanoseconds duration) {
        clock_.wait_until(clock_.current() + duration, clock_.current());
    }

    test_support::TemporaryDirectory directory_;
    std::string path_ = directory_.in("js0");
    int writer_ = -1;
    testing::ManualClock clock_;
};

using JoystickFifo = JoystickFiles;

TEST_F(JoystickFifo, AMissingDeviceReads0WithButtonsUpUntilItAppears) {
    LinuxJoystick joystick(path_, clock_);
    EXPECT_EQ(joystick.sample(), JoystickState{});
    make_fifo();
    open_writer();
    send(record(JS_EVENT_AXIS | JS_EVENT_INIT, 0, 0) +
         record(JS_EVENT_BUTTON | JS_EVENT_INIT, 0, 1));
    let_pass(LinuxJoystick::reopen_interval - std::chrono::milliseconds{1});
    EXPECT_EQ(joystick.sample(), JoystickState{});  // not tried again so soon
    let_pass(std::chrono::milliseconds{1});
    const JoystickState state = joystick.sample();
    EXPECT_EQ(state.axes[0], 128);
    EXPECT_TRUE(state.buttons[0]);
}

TEST_F(JoystickFifo, AWriterGoneIsAnUnpluggedStickAndRecordsMayComeInPieces) {
    make_fifo();
    LinuxJoystick joystick(path_, clock_);
    EXPECT_EQ(joystick.sample(), JoystickState{});  // no writer yet: end of file
    open_writer();
    const std::string axis = record(JS_EVENT_AXIS, 1, 32767);
    send(axis.substr(0, 3));
    EXPECT_EQ(joystick.sample().axes[1], 0);
    send(axis.substr(3) + record(JS_EVENT_BUTTON, 1, 1));
    JoystickState state = joystick.sample();
    EXPECT_EQ(state.axes[1], 255);
    EXPECT_TRUE(state.buttons[1]);
    // Like a joystick pulled out: the axes keep their readings, the buttons read up.
    close_writer();
    state = joystick.sample();
    EXPECT_EQ(state.axes[1], 255);
    EXPECT_FALSE(state.buttons[1]);
    open_writer();
    send(record(JS_EVENT_BUTTON, 1, 1));
    EXPECT_TRUE(joystick.sample().buttons[1]);
}

TEST_F(JoystickFifo, ASampleTakesABoundedNumberOfRecordsAndTheRestNextTime) {
    make_fifo();
    LinuxJoystick joystick(path_, clock_);
    open_writer();
    std::string flood;
    for (std::size_t i = 0; i < LinuxJoystick::records_per_sample; ++i) {
        flood += record(JS_EVENT_AXIS, 0, -32767);
    }
    send(flood + record(JS_EVENT_AXIS, 0, 32767));
    EXPECT_EQ(joystick.sample().axes[0], 1);
    EXPECT_EQ(joystick.sample().axes[0], 255);
}

TEST(LinuxJoystick, ADeviceThatNeverRunsDryStillGivesASample) {
    // /dev/zero holds records of type 0 without end: each sample reads its share and
    // returns, the records skipped.
    testing::ManualClock clock;
    LinuxJoystick joystick("/dev/zero", clock);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(joystick.sample(), JoystickState{});
    }
}

TEST_F(JoystickFifo, AFifoReplacedAtItsPathIsOpenedAfreshOnceItsWriterIsGone) {
    make_fifo();
    LinuxJoystick joystick(path_, clock_);
    open_writer();
    send(record(JS_EVENT_AXIS, 0, 32767) + record(JS_EVENT_BUTTON, 0, 1));
    EXPECT_TRUE(joystick.sample().buttons[0]);

    // joypad quits, removing its FIFO; for a while there is nothing at the path.
    close_writer();
    ASSERT_EQ(unlink(path_.c_str()), 0);
    JoystickState state = joystick.sample();
    EXPECT_EQ(state.axes[0], 255);
    EXPECT_FALSE(state.buttons[0]);
    let_pass(LinuxJoystick::reopen_interval);
    EXPECT_EQ(joystick.sample().axes[0], 255);

    // joypad started again makes a new FIFO there, which is found.
    make_fifo();
    open_writer();
    send(record(JS_EVENT_AXIS, 0, -32767) + record(JS_EVENT_BUTTON, 1, 1));
    let_pass(LinuxJoystick::reopen_interval);
    state = joystick.sample();
    EXPECT_EQ(state.axes[0], 1);
    EXPECT_TRUE(state.buttons[1]);

    // Replaced at once, without a gap.
    close_writer();
    const std::string staged = in_directory("staged");
    make_fifo(staged);
    ASSERT_EQ(rename(staged.c_str(), path_.c_str()), 0);
    open_writer();
    send(record(JS_EVENT_AXIS, 1, 32767));
    let_pass(LinuxJoystick::reopen_interval);
    state = joystick.sample();
    EXPECT_EQ(state.axes, (std::array<std::uint8_t, 4>{1, 255, 0, 0}));
    EXPECT_FALSE(state.buttons[1]);
}

TEST_F(JoystickFiles, WhatMayBeOpenedAsAJoystick) {
    make_fifo(in_directory("fifo"));
    make_file(in_directory("file"), "bytes");
    ASSERT_EQ(mkdir(in_directory("directory").c_str(), 0700), 0);
    ASSERT_EQ(symlink("fifo", in_directory("link").c_str()), 0);
    ASSERT_EQ(symlink("/dev/null", in_directory("device_link").c_str()), 0);
    // Readable by others is no harm; writable by the group or others is (umask 002 gives
    // the group write access).
    make_fifo(in_directory("readable_fifo"));
    ASSERT_EQ(chmod(in_directory("readable_fifo").c_str(), 0644), 0);
    make_fifo(in_directory("group_fifo"));
    ASSERT_EQ(chmod(in_directory("group_fifo").c_str(), 0664), 0);
    make_file(in_directory("open_file"), "bytes");
    ASSERT_EQ(chmod(in_directory("open_file").c_str(), 0606), 0);
    const int socket_fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_path = in_directory("socket");
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
    ASSERT_EQ(bind(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    struct Case {
        std::string path;
        OpenRule rule;
        OpenProblem problem;
    };
    const Case cases[] = {
        {in_directory("missing"), OpenRule::any_device, OpenProblem::missing},
        {in_directory("missing/js0"), OpenRule::any_device, OpenProblem::missing},
        {in_directory("file/js0"), OpenRule::any_device, OpenProblem::missing},
        {in_directory("fifo"), OpenRule::any_device, OpenProblem::none},
        {in_directory("file"), OpenRule::any_device, OpenProblem::none},
        {in_directory("link"), OpenRule::any_device, OpenProblem::symbolic_link},
        {in_directory("device_link"), OpenRule::any_device, OpenProblem::none},
        {in_directory("readable_fifo"), OpenRule::any_device, OpenProblem::none},
        {in_directory("group_fifo"), OpenRule::any_device, OpenProblem::writable_by_others},
        {in_directory("open_file"), OpenRule::any_device, OpenProblem::writable_by_others},
        {"/dev/null", OpenRule::any_device, OpenProblem::none},
        {in_directory("directory"), OpenRule::any_device, OpenProblem::not_a_joystick},
        {socket_path, OpenRule::any_device, OpenProblem::not_a_joystick},
        {in_directory("fifo"), OpenRule::own_fifo, OpenProblem::none},
        {in_directory("link"), OpenRule::own_fifo, OpenProblem::symbolic_link},
        {in_directory("file"), OpenRule::own_fifo, OpenProblem::not_a_fifo},
        {"/dev/null", OpenRule::own_fifo, OpenProblem::not_a_fifo},
        {in_directory("missing"), OpenRule::own_fifo, OpenProblem::missing},
        {in_directory("readable_fifo"), OpenRule::own_fifo, OpenProblem::none},
        {in_directory("group_fifo"), OpenRule::own_fifo, OpenProblem::writable_by_others},
    };
    for (const Case& c : cases) {
        const OpenedDevice opened = open_joystick_device(c.path, c.rule);
        EXPECT_EQ(opened.problem, c.problem) << c.path;
        EXPECT_EQ(opened.fd.valid(), c.problem == OpenProblem::none) << c.path;
        if (opened.fd.valid()) {
            // Never handed on to a program started later.
            EXPECT_EQ(fcntl(opened.fd.get(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC) << c.path;
        }
    }
    close(socket_fd);

    if (getuid() == 0) {
        // Root can hand a FIFO or file to another user: one that is not the user's own
        // is refused, named or not (a device node, root's and writable by all as
        // /dev/null is, is the system's and taken).
        const std::string foreign = in_directory("foreign");
        make_fifo(foreign);
        ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
        const std::string foreign_file = in_directory("foreign_file");
        make_file(foreign_file, "bytes");
        ASSERT_EQ(chown(foreign_file.c_str(), 65534, 65534), 0);
        EXPECT_EQ(open_joystick_device(foreign, OpenRule::own_fifo).problem,
                  OpenProblem::foreign_owner);
        EXPECT_EQ(open_joystick_device(foreign, OpenRule::any_device).problem,
                  OpenProblem::foreign_owner);
        EXPECT_EQ(open_joystick_device(foreign_file, OpenRule::any_device).problem,
                  OpenProblem::foreign_owner);
        // A terminal's slave belongs to whoever opened its master, who writes into it: a
        // link to it planted at the named path would hand that user the stick.
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        const std::string slave = ptsname(master);
        ASSERT_EQ(chown(slave.c_str(), 65534, 65534), 0);
        ASSERT_EQ(symlink(slave.c_str(), in_directory("pty_link").c_str()), 0);
        for (const std::string& path : {slave, in_directory("pty_link")}) {
            const OpenedDevice opened = open_joystick_device(path, OpenRule::any_device);
            EXPECT_EQ(opened.problem, OpenProblem::foreign_owner) << path;
        }
        close(master);
    } else {  // root may read anything
        make_file(in_directory("unreadable"), "");
        ASSERT_EQ(chmod(in_directory("unreadable").c_str(), 0), 0);
        EXPECT_EQ(open_joystick_device(in_directory("unreadable"), OpenRule::any_device).problem,
                  OpenProblem::no_permission);
    }
}

TEST_F(JoystickFifo, AFifoHasOneReaderBesideItsWriter) {
    // joypad holds the writer's lock; the first joydemo the reader's, a second is refused
    // until the first is gone.
    make_fifo();
    open_writer();
    ASSERT_TRUE(suite::lock_stick_fifo_writer(writer_));
    LinuxJoystick first(path_, clock_, OpenRule::own_fifo);
    EXPECT_GE(first.wake_fd(), 0);
    EXPECT_EQ(open_joystick_device(path_, OpenRule::own_fifo).problem, OpenProblem::read_elsewhere);
    EXPECT_EQ(open_joystick_device(path_, OpenRule::any_device).problem,
              OpenProblem::read_elsewhere);
    send(record(JS_EVENT_BUTTON, 0, 1));
    EXPECT_TRUE(first.sample().buttons[0]) << "every record reaches the one reader";
}

TEST(LinuxJoystick, ATerminalAsTheJoystickNeverBecomesTheControllingOne) {
    // Started without a controlling terminal (from a service, or by setsid), a program
    // that opened a terminal without O_NOCTTY would adopt it and die by its hang-up.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string terminal = ptsname(master);
    const auto child = test_support::run_in_child([&terminal] {
        if (setsid() < 0) {
            return 2;
        }
        const OpenedDevice opened = open_joystick_device(terminal, OpenRule::any_device);
        if (!opened.fd) {
            return 3;
        }
        // With no controlling terminal, /dev/tty names none.
        return open("/dev/tty", O_RDONLY) < 0 ? 0 : 1;
    });
    close(master);
    ASSERT_EQ(child.failure, "");
    EXPECT_EQ(child.exit_code, 0);
}

TEST(JoystickPlaces, ANamedDeviceOrTheNumberedDevicesAndThenJoypadsFifo) {
    const JoystickPlaces named = joystick_places("/tmp/pad", "/run/user/1000", 1000);
    EXPECT_EQ(named.devices, std::vector<std::string>{"/tmp/pad"});
    EXPECT_EQ(named.joypad_fifo, "");

    const JoystickPlaces searched = joystick_places("", "/run/user/1000", 1000);
    ASSERT_EQ(searched.devices.size(), 32u);
    EXPECT_EQ(searched.devices.front(), "/dev/input/js0");
    EXPECT_EQ(searched.devices.back(), "/dev/input/js31");
    EXPECT_EQ(searched.joypad_fifo, "/run/user/1000/joypad");
    EXPECT_EQ(joystick_places(nullptr, nullptr, 1000).joypad_fifo, "/tmp/joypad-1000");
    EXPECT_EQ(joystick_places(nullptr, "", 1000).joypad_fifo, "/tmp/joypad-1000");
}

// The joystick as a wake source of the clock: what it says about its changes, so that a
// still program sleeps, and the reads it leaves out after a wait that found it quiet.
class JoystickWake : public JoystickFiles {
  protected:
    void SetUp() override {
        JoystickFiles::SetUp();
        make_fifo();
    }
};

// A wake says that something came; the sample reads it. A stick that gave records is in
// motion, with more to come within a sample: the waits between samples leave it out, until
// the program goes to sleep until the stick changes, which watches it again.
TEST_F(JoystickWake, AWakeLeavesTheReadToTheSampleAndAStickInMotionIsReadEverySample) {
    LinuxJoystick joystick(path_, clock_);
    open_writer();
    ASSERT_GE(joystick.wake_fd(), 0);
    joystick.sample();
    EXPECT_EQ(joystick.unchanged_until(), std::chrono::nanoseconds::max());

    send(record(JS_EVENT_BUTTON, 0, 1));
    joystick.on_wake();  // as the clock does when the descriptor is readable
    EXPECT_EQ(joystick.wake_fd(), -1) << "watched again before the sample read it";
    EXPECT_LE(joystick.unchanged_until(), clock_.current());
    send(record(JS_EVENT_BUTTON, 1, 1));  // comes in before the sample point
    EXPECT_EQ(joystick.sample().buttons, (std::array<bool, 4>{true, true, false, false}));
    EXPECT_EQ(joystick.wake_fd(), -1) << "watched between samples while in motion";
    // A stick held still in motion sends nothing; it is read at each sample all the same.
    joystick.sample();
    EXPECT_EQ(joystick.wake_fd(), -1) << "watched between samples while held";

    // About to sleep: watched from here on.
    EXPECT_EQ(joystick.unchanged_until(), std::chrono::nanoseconds::max());
    EXPECT_GE(joystick.wake_fd(), 0);

    // A pad that keeps reporting at rest wakes a sleeping program once a report.
    for (int report = 0; report < 3; ++report) {
        send(record(JS_EVENT_BUTTON, 0, 1) + record(JS_EVENT_BUTTON, 1, 1));
        joystick.on_wake();
        EXPECT_LE(joystick.unchanged_until(), clock_.current());
        joystick.sample();
        EXPECT_EQ(joystick.unchanged_until(), std::chrono::nanoseconds::max());
        EXPECT_GE(joystick.wake_fd(), 0);
    }
}

// The records of a push go to the samples one bound's lot at a time, whatever wakes came
// between them: a writer can lay out what each sample sees.
TEST_F(JoystickWake, EachSampleTakesOneLotWhateverWokeBetween) {
    LinuxJoystick joystick(path_, clock_);
    open_writer();
    joystick.sample();
    std::string pushed_lot;
    for (std::size_t count = 0; count < LinuxJoystick::records_per_sample; ++count) {
        pushed_lot += record(JS_EVENT_AXIS, 0, 32767);
    }
    send(pushed_lot + record(JS_EVENT_AXIS, 0, 0));
    joystick.on_wake();
    joystick.on_wake();
    EXPECT_EQ(joystick.sample().axes[0], 255);
    EXPECT_EQ(joystick.sample().axes[0], 128);
}

TEST_F(JoystickWake, AFifoThatLostItsWriterIsWatchedForTheNextWithoutAHangUp) {
    LinuxJoystick joystick(path_, clock_);
    open_writer();
    send(record(JS_EVENT_BUTTON, 1, 1));
    EXPECT_TRUE(joystick.sample().buttons[1]);
    close_writer();
    joystick.on_wake();  // the hang-up
    EXPECT_FALSE(joystick.sample().buttons[1]);
    joystick.sample();
    ASSERT_GE(joystick.wake_fd(), 0);
    // Without a writer the path is looked at now and then, and nothing else wakes it.
    EXPECT_EQ(joystick.unchanged_until(), clock_.current() + LinuxJoystick::reopen_interval);
    pollfd watched{joystick.wake_fd(), POLLIN, 0};
    EXPECT_EQ(poll(&watched, 1, 0), 0) << "the hang-up would wake the clock over and over";

    open_writer();
    send(record(JS_EVENT_BUTTON, 1, 1));
    EXPECT_EQ(poll(&watched, 1, 0), 1);
    joystick.on_wake();
    EXPECT_TRUE(joystick.sample().buttons[1]);
}

// joypad quits and removes its FIFO just after joydemo opened the path again, then a new
// joypad makes a new FIFO there: no record on the old one would ever say so.
TEST_F(JoystickWake, AFifoReplacedWithoutWriterIsFoundAtTheNextLook) {
    LinuxJoystick joystick(path_, clock_);
    open_writer();
    send(record(JS_EVENT_BUTTON, 1, 1));
    EXPECT_TRUE(joystick.sample().buttons[1]);
    close_writer();
    joystick.on_wake();  // the hang-up; the path still names the old FIFO
    // A sleeping program must still wake to look at the path.
    EXPECT_LT(joystick.unchanged_until(), std::chrono::nanoseconds::max());
    ASSERT_EQ(unlink(path_.c_str()), 0);
    make_fifo();
    open_writer();
    send(record(JS_EVENT_BUTTON, 0, 1));
    clock_.advance_to(joystick.unchanged_until());
    EXPECT_TRUE(joystick.sample().buttons[0]);
    joystick.sample();
    EXPECT_EQ(joystick.unchanged_until(), std::chrono::nanoseconds::max())
        << "a writer is there again";
}

TEST_F(JoystickWake, ASampleAfterAQuietWaitReadsNothingTheNextOneCatchesUp) {
    LinuxJoystick joystick(path_, clock_);
    open_writer();
    joystick.sample();
    joystick.unchanged_until();           // the program sleeps until the stick changes
    send(record(JS_EVENT_BUTTON, 0, 1));  // comes in just after the wait looked
    joystick.watched(true);
    EXPECT_FALSE(joystick.sample().buttons[0]);
    EXPECT_TRUE(joystick.sample().buttons[0]);
    // A wait cut short by a signal says nothing of the descriptor.
    send(record(JS_EVENT_BUTTON, 0, 0));
    joystick.watched(false);
    EXPECT_FALSE(joystick.sample().buttons[0]);
}

// A device whose poll says readable and whose read gives EAGAIN, or a byte at a time,
// would wake the clock without end: woken for less than a record, it is not watched for a
// tick, and read at every sample meanwhile, as a flooding one is.
TEST_F(JoystickWake, AWakeForLessThanARecordLeavesTheDeviceUnwatchedForATick) {
    LinuxJoystick joystick(path_, clock_);
    open_writer();
    joystick.sample();
    for (const std::string& given : {std::string{}, record(JS_EVENT_BUTTON, 0, 1).substr(0, 5)}) {
        joystick.unchanged_until();  // the program sleeps until the stick changes
        ASSERT_GE(joystick.wake_fd(), 0);
        send(given);
        joystick.on_wake();
        joystick.sample();
        EXPECT_EQ(joystick.wake_fd(), -1);
        EXPECT_EQ(joystick.unchanged_until(),
                  clock_.current() + LinuxJoystick::fruitless_wake_pause);
        let_pass(LinuxJoystick::fruitless_wake_pause);
        joystick.sample();
    }
    // The rest of the record, read by the sample after the wake.
    joystick.unchanged_until();
    ASSERT_GE(joystick.wake_fd(), 0);
    send(record(JS_EVENT_BUTTON, 0, 1).substr(5));
    joystick.on_wake();
    EXPECT_TRUE(joystick.sample().buttons[0]);
    joystick.sample();
    joystick.unchanged_until();
    EXPECT_GE(joystick.wake_fd(), 0) << "a whole record is no lie";
}

}  // namespace
}  // namespace joydemo
