#include "joydemo/web/axis_reading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace joydemo::web {
namespace {

// The readings joydev's -32767..32767 gives for the same pushes, through the Linux path's
// 128 + value / 256: its division truncates towards the middle on both sides.
TEST(AxisReading, GivesTheLinuxPathsReadings) {
    struct Case {
        double value;
        int reading;
    };
    const Case cases[] = {
        {-1.0, 1},
        {-0.5, 64},
        {-1.0 / 256, 128},
        {0.0, 128},
        {1.0 / 256, 128},
        {0.5, 192},
        {1.0 - 1.0 / 128, 254},
        {1.0, 255},
        {-1.5, 1},
        {2.0, 255},
        {-std::numeric_limits<double>::infinity(), 1},
        {std::numeric_limits<double>::quiet_NaN(), 128},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(axis_reading(c.value), c.reading) << "value " << c.value;
    }
}

}  // namespace
}  // namespace joydemo::web
