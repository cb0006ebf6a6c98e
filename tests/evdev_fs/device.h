// One input device as the test filesystem serves it: what a test describes (a text of one
// field a line), the state its fed events leave, and the answer to each evdev ioctl, as
// the kernel's evdev driver gives them. Pure: the filesystem around it does the I/O.
#pragma once

#include <linux/input.h>

#include <bitset>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace evdev_fs {

struct Device {
    std::string name;
    // The kernel answers ENOENT for a string the driver never set; absent is not "".
    std::optional<std::string> phys;
    std::optional<std::string> uniq;
    input_id id{};
    std::bitset<INPUT_PROP_CNT> props;
    std::bitset<KEY_CNT> keys;
    std::bitset<ABS_CNT> axes;
    std::bitset<REL_CNT> relative_axes;
    std::bitset<MSC_CNT> misc;
    // The state: what the fed events left, as EVIOCGKEY and EVIOCGABS report it.
    std::bitset<KEY_CNT> pressed;
    std::vector<input_absinfo> absinfo = std::vector<input_absinfo>(ABS_CNT);
    // Failure modes: every ioctl answers ioctl_error, every open open_error (0: none).
    int ioctl_error = 0;
    int open_error = 0;
    // A device that never runs dry: every read gets these events over and over.
    std::vector<input_event> flood;
    // Devices that lie, for a reader that must not spin on them: one whose poll says
    // readable while a read finds nothing queued (lie_readable), and one that hands out
    // dribble bytes of zeros a read, never a whole event, without end (0: none).
    bool lie_readable = false;
    std::size_t dribble = 0;
    // The next failing_reads reads, over all readers, fail with read_error, as a pad out
    // of reach for a moment fails with EIO; then reads work again.
    int read_error = 0;
    long failing_reads = 0;
};

// Reads a description: one field a line, "#" starts a comment line.
//   name TEXT | phys TEXT | uniq TEXT | id BUS VENDOR PRODUCT VERSION
//   prop CODE... | key CODE... | rel CODE... | msc CODE...
//   abs CODE MIN MAX [FUZZ FLAT RESOLUTION VALUE]
//   ioctl_error ERRNO | open_error ERRNO      (a name such as EIO, or a number)
//   flood TYPE CODE VALUE                     (one line for each event of the pattern)
//   lie_readable                              (poll always says POLLIN)
//   dribble COUNT                             (1..23 bytes a read, poll always POLLIN;
//                                              it takes the place of queue and flood)
//   read_errors ERRNO COUNT                   (the next COUNT reads fail with ERRNO)
// Numbers are decimal or 0x hexadecimal. Throws std::invalid_argument naming the line.
Device parse_device(std::string_view text);

// The answer to one ioctl: result is what the call returns (a byte count, 0 or -errno),
// out the bytes it hands back, never more than the size the command encodes.
struct IoctlAnswer {
    int result = 0;
    std::vector<std::byte> out;
};

IoctlAnswer answer_ioctl(const Device& device, unsigned int command, std::span<const std::byte> in);

// The state change one event makes, as the input core keeps it for the ioctls.
void apply_event(Device& device, const input_event& event);

// The error the next read of the device fails with (0: none), counted off.
int take_read_error(Device& device);

// Whether a poll says the device is readable though nothing may be queued.
bool always_readable(const Device& device);

}  // namespace evdev_fs
