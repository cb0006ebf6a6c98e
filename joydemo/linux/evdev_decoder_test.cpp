#include "joydemo/linux/evdev_decoder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "joydemo/linux/js_event_decoder.h"
#include "joydemo/testing/fake_event_device.h"

namespace joydemo {
namespace {

using testing::codes;
using testing::FakeEventDevice;
using testing::FakeEventQueries;

TEST(JoydevAxisValue, IsJoydevsDefaultCorrection) {
    struct Case {
        std::int32_t raw;
        AxisInfo range;
        std::int16_t value;
        std::uint8_t reading;  // 128 + value / 256
    };
    // A pad of -32767..32767 with flat 128: centre 0, dead zone -128..128, half range
    // 32767 - 2*128 = 32511, scale 2^29 / 32511 = 16513; value = 16513 * (v - 128) >> 14.
    const AxisInfo pad{0, -32767, 32767, 128};
    // A stick of 0..255, flat 0: centre 127, scale 2^29 / 127 = 4227330.
    const AxisInfo stick{0, 0, 255, 0};
    // 0..1023 with flat 15: centre 511, dead zone 496..526, scale 2^29 / 481 = 1116155.
    const AxisInfo wide{0, 0, 1023, 15};
    const Case cases[] = {
        {0, pad, 0, 128},
        {128, pad, 0, 128},        // the edge of the dead zone reads 0
        {129, pad, 1, 128},        // 16513 >> 14
        {-129, pad, -2, 128},      // -16513 >> 14 rounds down
        {16000, pad, 15996, 190},  // 16513 * 15872 >> 14
        {32767, pad, 32767, 255},  // 32896 clamped
        {-32767, pad, -32767, 1},
        {0, stick, -32767, 1},  // -127 * 4227330 >> 14 = -32768, clamped
        {64, stick, -16255, 65},
        {127, stick, 0, 128},
        {128, stick, 258, 129},
        {255, stick, 32767, 255},
        {0, wide, -32767, 1},
        {600, wide, 5041, 147},  // 1116155 * 74 >> 14
        {1023, wide, 32767, 255},
        // A range of one value is not corrected, only clamped.
        {5000, AxisInfo{0, 7, 7, 0}, 5000, 147},
        {40000, AxisInfo{0, 7, 7, 0}, 32767, 255},
        // A half range used up by the dead zone scales by 0, as in joydev.
        {3, AxisInfo{0, -4, 4, 2}, 0, 128},
        // The widest ranges and dead zones a device may report overflow nothing.
        {INT32_MIN, AxisInfo{0, INT32_MIN, INT32_MAX, 0}, 0, 128},
        {INT32_MAX, AxisInfo{0, INT32_MIN, INT32_MAX, 0}, 0, 128},
        {100, AxisInfo{0, -32767, 32767, INT32_MAX}, 0, 128},
        {INT32_MIN, AxisInfo{0, INT32_MAX, INT32_MAX, INT32_MIN}, -32767, 1},
    };
    for (const Case& c : cases) {
        const std::int16_t value = joydev_axis_value(c.raw, c.range);
        EXPECT_EQ(value, c.value) << c.raw << " in " << c.range.minimum << ".." << c.range.maximum
                                  << " flat " << c.range.flat;
        EXPECT_EQ(JsEventDecoder::reading(value), c.reading) << c.raw;
    }
}

TEST(JoydevNumbering, AxesInCodeOrderButtonsFromTheJoystickButtonsOn) {
    struct Case {
        const char* device;
        CodeBits axes;
        CodeBits keys;
        std::array<std::optional<unsigned>, 4> axis_codes;
        std::array<std::optional<unsigned>, 4> button_codes;
    };
    const Case cases[] = {
        {"stick",
         codes({ABS_X, ABS_Y, ABS_THROTTLE}),
         codes({BTN_TRIGGER, BTN_THUMB, BTN_BASE}),
         {ABS_X, ABS_Y, ABS_THROTTLE, std::nullopt},
         {BTN_TRIGGER, BTN_THUMB, BTN_BASE, std::nullopt}},
        // A pad's A and B first; its mode button and the BTN_MISC ones after the joystick
        // range; keyboard keys get no number.
        {"pad",
         codes({ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY, ABS_RZ, ABS_HAT0X}),
         codes({KEY_A, BTN_0, BTN_SOUTH, BTN_EAST, BTN_MODE}),
         {ABS_X, ABS_Y, ABS_Z, ABS_RX},
         {BTN_SOUTH, BTN_EAST, BTN_MODE, BTN_0}},
        // Without X, the first axis it has is axis 0, as joydev numbers it.
        {"odd",
         codes({ABS_Y, ABS_RUDDER}),
         codes({BTN_TRIGGER_HAPPY1, BTN_DPAD_UP, BTN_TRIGGER}),
         {ABS_Y, ABS_RUDDER, std::nullopt, std::nullopt},
         {BTN_TRIGGER, BTN_DPAD_UP, BTN_TRIGGER_HAPPY1, std::nullopt}},
        {"nothing", CodeBits{}, codes({KEY_ESC}), {}, {}},
    };
    for (const Case& c : cases) {
        const JoydevNumbering numbering(c.axes, c.keys);
        for (std::size_t number = 0; number < game_port_inputs; ++number) {
            EXPECT_EQ(numbering.axis_code(number), c.axis_codes.at(number)) << c.device << number;
            EXPECT_EQ(numbering.button_code(number), c.button_codes.at(number))
                << c.device << number;
            if (const auto code = c.button_codes.at(number)) {
                EXPECT_EQ(numbering.button_number(*code), number) << c.device;
            }
        }
    }
}

using testing::input_event_record;

std::string report() {
    return input_event_record(EV_SYN, SYN_REPORT, 0);
}

class PadRecords : public ::testing::Test {
  protected:
    std::shared_ptr<FakeEventDevice> pad_ =
        std::make_shared<FakeEventDevice>(FakeEventDevice::pad());
    FakeEventQueries queries_{pad_};
    EvdevDecoder decoder_{
        JoydevNumbering(codes({ABS_X, ABS_Y, ABS_RX, ABS_RY}), pad_->keys),
        {pad_->axes[ABS_X], pad_->axes[ABS_Y], pad_->axes[ABS_RX], pad_->axes[ABS_RY]}};
    JoystickState state_;
};

TEST_F(PadRecords, AxesAndButtonsReadAsThroughTheJsInterfaceEvenSplit) {
    const std::string records =
        input_event_record(EV_ABS, ABS_X, -32767) + input_event_record(EV_ABS, ABS_Y, 32767) +
        input_event_record(EV_ABS, ABS_RX, 16000) + input_event_record(EV_KEY, BTN_EAST, 1) +
        input_event_record(EV_KEY, BTN_NORTH, 1) + input_event_record(EV_MSC, MSC_SCAN, 90001) +
        report();
    for (std::size_t start = 0; start < records.size(); start += 5) {
        decoder_.feed(std::string_view(records).substr(start, 5), state_, queries_);
    }
    EXPECT_EQ(state_.axes, (std::array<std::uint8_t, 4>{1, 255, 190, 0}));
    EXPECT_EQ(state_.buttons, (std::array<bool, 4>{false, true, true, false}));
    // A key's repeat is no release; a button or axis beyond the four is nothing.
    decoder_.feed(input_event_record(EV_KEY, BTN_EAST, 2) + input_event_record(EV_KEY, BTN_TR, 1) +
                      input_event_record(EV_ABS, ABS_HAT0X, 1) +
                      input_event_record(EV_KEY, BTN_EAST, 0) + report(),
                  state_, queries_);
    EXPECT_EQ(state_.buttons, (std::array<bool, 4>{false, false, true, false}));
    EXPECT_EQ(state_.axes, (std::array<std::uint8_t, 4>{1, 255, 190, 0}));
}

TEST_F(PadRecords, AfterLostRecordsTheStateIsAskedOfTheDeviceAtTheFramesEnd) {
    decoder_.feed(input_event_record(EV_KEY, BTN_SOUTH, 1) +
                      input_event_record(EV_ABS, ABS_X, 32767) + report(),
                  state_, queries_);
    // Meanwhile A was let go, B pressed and the stick moved to the left.
    pad_->axes[ABS_X].value = -32767;
    pad_->axes[ABS_Y].value = 16000;
    pad_->keys_down = codes({BTN_EAST});
    decoder_.feed(
        input_event_record(EV_SYN, SYN_DROPPED, 0) + input_event_record(EV_ABS, ABS_X, 32767),
        state_, queries_);
    // Up to the frame's end nothing counts, not even what it says.
    EXPECT_EQ(state_.axes[0], 255);
    EXPECT_TRUE(state_.buttons[0]);
    decoder_.feed(input_event_record(EV_KEY, BTN_SOUTH, 1) + report(), state_, queries_);
    EXPECT_EQ(state_.axes, (std::array<std::uint8_t, 4>{1, 190, 128, 128}));
    EXPECT_EQ(state_.buttons, (std::array<bool, 4>{false, true, false, false}));
    // Then records count again.
    decoder_.feed(input_event_record(EV_KEY, BTN_SOUTH, 1) + report(), state_, queries_);
    EXPECT_TRUE(state_.buttons[0]);
}

TEST_F(PadRecords, ADeviceThatWillNotTellKeepsTheStateItHad) {
    decoder_.feed(input_event_record(EV_KEY, BTN_SOUTH, 1) +
                      input_event_record(EV_ABS, ABS_X, 32767) + report(),
                  state_, queries_);
    pad_->refuse_everything = true;
    decoder_.feed(input_event_record(EV_SYN, SYN_DROPPED, 0) + report(), state_, queries_);
    EXPECT_EQ(state_.axes[0], 255);
    EXPECT_TRUE(state_.buttons[0]);
    // A record begun by a device that is gone does not shift the next one's.
    pad_->refuse_everything = false;
    decoder_.feed(input_event_record(EV_ABS, ABS_X, 0).substr(0, 7), state_, queries_);
    decoder_.drop_partial();
    decoder_.feed(input_event_record(EV_ABS, ABS_X, -32767), state_, queries_);
    EXPECT_EQ(state_.axes[0], 1);
}

}  // namespace
}  // namespace joydemo
