// The joystick as a wake source of the clock: what it says about its changes, so that a
// still program sleeps, and the reads it leaves out after a wait that found it quiet.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <linux/joystick.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "joydemo/linux/linux_joystick.h"
#include "joydemo/testing/manual_clock.h"

namespace joydemo {
namespace {

using std::chrono::nanoseconds;

std::string button_record(std::uint8_t number, std::int16_t value) {
    js_event event{};
    event.type = JS_EVENT_BUTTON;
    event.number = number;
    event.value = value;
    std::string bytes(sizeof event, '\0');
    std::memcpy(bytes.data(), &event, sizeof event);
    return bytes;
}

class JoystickWake : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/joydemo_wake_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory_ = pattern;
        path_ = directory_ + "/js0";
        ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
    }
    void TearDown() override {
        close_writer();
        unlink(path_.c_str());
        rmdir(directory_.c_str());
    }
    void open_writer() {
        writer_ = open(path_.c_str(), O_WRONLY | O_NONBLOCK);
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

    std::string directory_;
    std::string path_;
    int writer_ = -1;
    testing::ManualClock clock_;
};

TEST_F(JoystickWake, ItSaysWhetherWhatCameInChangedTheLastSample) {
    LinuxJoystick joystick(path_, clock_);
    open_writer();
    ASSERT_GE(joystick.wake_fd(), 0);
    joystick.sample();
    EXPECT_EQ(joystick.unchanged_until(), nanoseconds::max());

    send(button_record(0, 1));
    joystick.on_wake();  // as the clock does when the descriptor is readable
    EXPECT_LE(joystick.unchanged_until(), clock_.current());
    EXPECT_TRUE(joystick.sample().buttons[0]);
    EXPECT_EQ(joystick.unchanged_until(), nanoseconds::max());

    // A record that changes nothing leaves the sample standing.
    send(button_record(0, 1));
    joystick.on_wake();
    EXPECT_EQ(joystick.unchanged_until(), nanoseconds::max());
}

TEST_F(JoystickWake, AFifoThatLostItsWriterIsWatchedForTheNextWithoutAHangUp) {
    LinuxJoystick joystick(path_, clock_);
    open_writer();
    send(button_record(1, 1));
    EXPECT_TRUE(joystick.sample().buttons[1]);
    close_writer();
    joystick.on_wake();  // the hang-up
    EXPECT_FALSE(joystick.sample().buttons[1]);
    ASSERT_GE(joystick.wake_fd(), 0);
    // Without a writer the path is looked at now and then, and nothing else wakes it.
    EXPECT_EQ(joystick.unchanged_until(), clock_.current() + LinuxJoystick::reopen_interval);
    pollfd watched{joystick.wake_fd(), POLLIN, 0};
    EXPECT_EQ(poll(&watched, 1, 0), 0) << "the hang-up would wake the clock over and over";

    open_writer();
    send(button_record(1, 1));
    EXPECT_EQ(poll(&watched, 1, 0), 1);
    joystick.on_wake();
    EXPECT_TRUE(joystick.sample().buttons[1]);
}

// joypad quits and removes its FIFO just after joydemo opened the path again, then a new
// joypad makes a new FIFO there: no record on the old one would ever say so.
TEST_F(JoystickWake, AFifoReplacedWithoutWriterIsFoundAtTheNextLook) {
    LinuxJoystick joystick(path_, clock_);
    open_writer();
    send(button_record(1, 1));
    EXPECT_TRUE(joystick.sample().buttons[1]);
    close_writer();
    joystick.on_wake();  // the hang-up; the path still names the old FIFO
    // A sleeping program must still wake to look at the path.
    EXPECT_LT(joystick.unchanged_until(), nanoseconds::max());
    ASSERT_EQ(unlink(path_.c_str()), 0);
    ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
    // Read and write, as nobody reads the new FIFO yet.
    writer_ = open(path_.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer_, 0);
    send(button_record(0, 1));
    clock_.advance_to(joystick.unchanged_until());
    EXPECT_TRUE(joystick.sample().buttons[0]);
    EXPECT_EQ(joystick.unchanged_until(), nanoseconds::max()) << "a writer is there again";
}

TEST_F(JoystickWake, ASampleAfterAQuietWaitReadsNothingTheNextOneCatchesUp) {
    LinuxJoystick joystick(path_, clock_);
    open_writer();
    joystick.sample();
    send(button_record(0, 1));  // comes in just after the wait looked
    joystick.watched(true);
    EXPECT_FALSE(joystick.sample().buttons[0]);
    EXPECT_TRUE(joystick.sample().buttons[0]);
    // A wait cut short by a signal says nothing of the descriptor.
    send(button_record(0, 0));
    joystick.watched(false);
    EXPECT_FALSE(joystick.sample().buttons[0]);
}

}  // namespace
}  // namespace joydemo
