#include "joydemo/linux/linux_joystick.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <linux/joystick.h>
#include <sys/stat.h>
#include <unistd.h>

namespace joydemo {
namespace {

std::string record(std::uint8_t type, std::uint8_t number, std::int16_t value) {
    js_event event{};
    event.time = 1234;
    event.type = type;
    event.number = number;
    event.value = value;
    std::string bytes(sizeof event, '\0');
    std::memcpy(bytes.data(), &event, sizeof event);
    return bytes;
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

class SettableClock final : public Clock {
  public:
    std::chrono::nanoseconds now() override { return now_; }
    void wait_until(std::chrono::nanoseconds deadline) override { now_ = deadline; }
    std::chrono::nanoseconds now_{0};
};

class JoystickFifo : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/joydemo_fifo_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory_ = pattern;
        path_ = directory_ + "/js0";
    }
    void TearDown() override {
        if (writer_ >= 0) {
            close(writer_);
        }
        unlink(path_.c_str());
        rmdir(directory_.c_str());
    }
    void make_fifo() { ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0); }
    void open_writer() {
        writer_ = open(path_.c_str(), O_RDWR | O_NONBLOCK);
        ASSERT_GE(writer_, 0);
    }
    void send(const std::string& bytes) {
        ASSERT_EQ(write(writer_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    std::string directory_;
    std::string path_;
    int writer_ = -1;
    SettableClock clock_;
};

TEST_F(JoystickFifo, AMissingDeviceReads0WithButtonsUpUntilItAppears) {
    LinuxJoystick joystick(path_, clock_);
    EXPECT_EQ(joystick.sample(), JoystickState{});
    make_fifo();
    open_writer();
    send(record(JS_EVENT_AXIS | JS_EVENT_INIT, 0, 0) +
         record(JS_EVENT_BUTTON | JS_EVENT_INIT, 0, 1));
    clock_.now_ = LinuxJoystick::reopen_interval - std::chrono::milliseconds{1};
    EXPECT_EQ(joystick.sample(), JoystickState{});  // not tried again so soon
    clock_.now_ = LinuxJoystick::reopen_interval;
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
    close(writer_);
    writer_ = -1;
    state = joystick.sample();
    EXPECT_EQ(state.axes[1], 255);
    EXPECT_FALSE(state.buttons[1]);
    open_writer();
    send(record(JS_EVENT_BUTTON, 1, 1));
    EXPECT_TRUE(joystick.sample().buttons[1]);
}

}  // namespace
}  // namespace joydemo
