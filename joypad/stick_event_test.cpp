/*
 * Checks the encoded records by copying them back into a js_event and comparing fields, so that
 * the layout is judged by the kernel's own struct. It covers a single event, a whole snapshot, and
 * the scaling to the old interface's readings.
 */
#include "joypad/stick_event.h"

#include <cstring>

#include <gtest/gtest.h>

#include "joypad/pad_state.h"

namespace joypad {
namespace {

js_event decoded(const EventRecord& record) {
    js_event event{};
    std::memcpy(&event, record.data(), sizeof event);
    return event;
}

TEST(StickEvent, FieldsLandWhereTheKernelPutsThem) {
    // Extreme values in time and value would show a field that was cut short or misplaced.
    const js_event event = decoded(encode_event({.time_ms = 0xFFFFFFFFu,
                                                 .value = -32767,
                                                 .kind = EventKind::axis,
                                                 .initial = true,
                                                 .number = 1}));
    EXPECT_EQ(event.time, 0xFFFFFFFFu);
    EXPECT_EQ(event.value, -32767);
    EXPECT_EQ(event.type, JS_EVENT_AXIS | JS_EVENT_INIT);
    EXPECT_EQ(event.number, 1);
}

TEST(StickEvent, SnapshotGivesBothAxesThenBothButtons) {
    // Each pair gets two different values, so swapped axes or buttons would show. With initial
    // false, the types must equal the bare kind, without JS_EVENT_INIT.
    const Snapshot snapshot = encode_snapshot(
        {.x_value = axis_extreme, .y_value = 0, .fire_1 = false, .fire_2 = true}, 42, false);
    const js_event x = decoded(snapshot[0]);
    const js_event y = decoded(snapshot[1]);
    const js_event fire_1 = decoded(snapshot[2]);
    const js_event fire_2 = decoded(snapshot[3]);
    EXPECT_EQ(x.type, JS_EVENT_AXIS);
    EXPECT_EQ(x.number, 0);
    EXPECT_EQ(x.value, 32767);
    EXPECT_EQ(y.type, JS_EVENT_AXIS);
    EXPECT_EQ(y.number, 1);
    EXPECT_EQ(y.value, 0);
    EXPECT_EQ(fire_1.type, JS_EVENT_BUTTON);
    EXPECT_EQ(fire_1.number, 0);
    EXPECT_EQ(fire_1.value, 0);
    EXPECT_EQ(fire_2.type, JS_EVENT_BUTTON);
    EXPECT_EQ(fire_2.number, 1);
    EXPECT_EQ(fire_2.value, 1);
    for (const auto& record : snapshot) {
        EXPECT_EQ(decoded(record).time, 42u);
    }
}

TEST(StickEvent, CentreAndExtremesReadAsTheOldInterfaceDid) {
    // The range is 1 to 255 around 128, so neither extreme reads as 0.
    EXPECT_EQ(old_interface_reading(0), 128);
    EXPECT_EQ(old_interface_reading(-axis_extreme), 1);
    EXPECT_EQ(old_interface_reading(axis_extreme), 255);
}

}  // namespace
}  // namespace joypad
