// The evdev answers follow the kernel's evdev driver (drivers/input/evdev.c): the same
// byte counts, the same errors, so a reader tested here meets what a real node gives.
#include "tests/evdev_fs/device.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <utility>

namespace evdev_fs {
namespace {

// The event interface version a current kernel reports.
constexpr int evdev_version = EV_VERSION;
// Has to agree with sizeof(long), by which bitmap_answer multiplies its count of longs; both fit
// 64-bit Linux.
constexpr std::size_t bits_per_long = 64;

// The words are views into the caller's line and last only as long as its text. A line of blanks
// gives an empty vector.
std::vector<std::string_view> split_words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t start = line.find_first_not_of(" \t");
    while (start != std::string_view::npos) {
        const std::size_t end = line.find_first_of(" \t", start);
        // For the last word end is npos; substr cuts the oversized count to the line's end, and
        // the search from npos then finds nothing, which ends the loop.
        words.push_back(line.substr(start, end - start));
        start = line.find_first_not_of(" \t", end);
    }
    return words;
}

// The sign and the 0x are taken off by hand, since from_chars accepts no base prefix: "-0x10"
// becomes 16 in base 16 and is negated to -16. A leading zero alone does not mean octal, so "010"
// is 10.
long parse_number(std::string_view word) {
    bool negative = false;
    if (!word.empty() && word.front() == '-') {
        negative = true;
        word.remove_prefix(1);
    }
    int base = 10;
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        base = 16;
        word.remove_prefix(2);
    }
    long value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    // The end check refuses trailing characters: "12ab" stops after 12 and throws. A lone "0x" is
    // too short for the prefix test, so it is read as decimal, stops at the x and throws as well.
    if (error != std::errc{} || end != word.data() + word.size() || word.empty()) {
        throw std::invalid_argument("not a number");
    }
    return negative ? -value : value;
}

// The range is checked on the long, before the cast, so 0x10000 for a __u16 throws instead of
// wrapping to 0. The caller picks bounds that fit Integer.
template <typename Integer>
Integer parse_in_range(std::string_view word, long low, long high) {
    const long value = parse_number(word);
    if (value < low || value > high) {
        throw std::invalid_argument("number out of range");
    }
    return static_cast<Integer>(value);
}

// Gives a positive errno, which the ioctl answers negate. A name outside the table goes on to
// parse_number and fails there as not a number; 0 is refused because the Device fields use it for
// no error.
int parse_errno(std::string_view word) {
    static constexpr std::pair<std::string_view, int> names[] = {
        {"EIO", EIO},       {"ENOTTY", ENOTTY}, {"EINVAL", EINVAL},
        {"EACCES", EACCES}, {"EPERM", EPERM},   {"ENODEV", ENODEV},
        {"ENXIO", ENXIO},   {"EBUSY", EBUSY},   {"ENOENT", ENOENT},
    };
    for (const auto& [name, number] : names) {
        if (word == name) {
            return number;
        }
    }
    return parse_in_range<int>(word, 1, 4095);
}

// Starts at 1 to skip the keyword. Bits are only added, so several "key" lines build up one set,
// and a keyword without codes changes nothing.
template <std::size_t count>
void set_codes(std::bitset<count>& bits, const std::vector<std::string_view>& words) {
    for (std::size_t i = 1; i < words.size(); ++i) {
        bits.set(parse_in_range<std::size_t>(words[i], 0, static_cast<long>(count) - 1));
    }
}

// The rest of the line after its first word, for the free-text fields.
std::string_view text_after_keyword(std::string_view line) {
    // Needs a line with at least one word, which parse_device makes sure of by skipping blank
    // ones. Blanks at the end of the text are kept.
    const std::size_t start = line.find_first_not_of(" \t");
    const std::size_t gap = line.find_first_of(" \t", start);
    if (gap == std::string_view::npos) {
        return {};
    }
    const std::size_t text = line.find_first_not_of(" \t", gap);
    return text == std::string_view::npos ? std::string_view{} : line.substr(text);
}

// Codes and flood events add up over repeated lines, while for the other fields the last line
// wins. Errors are thrown without the line number, which parse_device adds.
void parse_field(Device& device, std::string_view line,
                 const std::vector<std::string_view>& words) {
    const std::string_view keyword = words[0];
    // Counts the values without the keyword, hence the 1 added to both bounds.
    const auto need = [&](std::size_t low, std::size_t high) {
        if (words.size() < low + 1 || words.size() > high + 1) {
            throw std::invalid_argument("wrong number of values");
        }
    };
    if (keyword == "name") {
        device.name = text_after_keyword(line);
    } else if (keyword == "phys") {
        device.phys = std::string(text_after_keyword(line));
    } else if (keyword == "uniq") {
        device.uniq = std::string(text_after_keyword(line));
    } else if (keyword == "id") {
        need(4, 4);
        device.id.bustype = parse_in_range<__u16>(words[1], 0, 0xffff);
        device.id.vendor = parse_in_range<__u16>(words[2], 0, 0xffff);
        device.id.product = parse_in_range<__u16>(words[3], 0, 0xffff);
        device.id.version = parse_in_range<__u16>(words[4], 0, 0xffff);
    } else if (keyword == "prop") {
        set_codes(device.props, words);
    } else if (keyword == "key") {
        set_codes(device.keys, words);
    } else if (keyword == "rel") {
        set_codes(device.relative_axes, words);
    } else if (keyword == "msc") {
        set_codes(device.misc, words);
    } else if (keyword == "abs") {
        // At most seven values, the code and six numbers, which is what keeps the index into the
        // array below in range.
        need(3, 7);
        const auto code = parse_in_range<std::size_t>(words[1], 0, ABS_MAX);
        std::array<__s32, 6> values{};  // min, max, fuzz, flat, resolution, value
        for (std::size_t i = 2; i < words.size(); ++i) {
            values.at(i - 2) = parse_in_range<__s32>(words[i], INT32_MIN, INT32_MAX);
        }
        device.axes.set(code);
        // The text has the current value last, the struct has it first. "abs 0 -100 100 4" gives
        // minimum -100, maximum 100 and fuzz 4; flat, resolution and value stay 0.
        device.absinfo[code] = input_absinfo{.value = values[5],
                                             .minimum = values[0],
                                             .maximum = values[1],
                                             .fuzz = values[2],
                                             .flat = values[3],
                                             .resolution = values[4]};
    } else if (keyword == "ioctl_error") {
        need(1, 1);
        device.ioctl_error = parse_errno(words[1]);
    } else if (keyword == "open_error") {
        need(1, 1);
        device.open_error = parse_errno(words[1]);
    } else if (keyword == "flood") {
        need(3, 3);
        input_event event{};
        event.type = parse_in_range<__u16>(words[1], 0, EV_MAX);
        event.code = parse_in_range<__u16>(words[2], 0, 0xffff);
        event.value = parse_in_range<__s32>(words[3], INT32_MIN, INT32_MAX);
        device.flood.push_back(event);
    } else if (keyword == "lie_readable") {
        need(0, 0);
        device.lie_readable = true;
    } else if (keyword == "dribble") {
        need(1, 1);
        // At least a byte, or a read would say the end of the file; less than an event,
        // or it would hand out whole records.
        device.dribble = parse_in_range<std::size_t>(words[1], 1, sizeof(input_event) - 1);
    } else if (keyword == "read_errors") {
        need(2, 2);
        device.read_error = parse_errno(words[1]);
        device.failing_reads = parse_in_range<long>(words[2], 0, INT32_MAX);
    } else {
        throw std::invalid_argument("unknown field");
    }
}

// A bitmap as the kernel copies it out: whole longs up to the type's highest code, cut
// to the caller's length; the count copied is the ioctl's result.
template <std::size_t count>
IoctlAnswer bitmap_answer(const std::bitset<count>& bits, std::size_t length) {
    // Rounds up to whole longs: 16 relative codes need (16 + 63) / 64 = 1 long, so 8 bytes,
    // although 2 would hold the bits.
    const std::size_t full = (count + bits_per_long - 1) / bits_per_long * sizeof(long);
    IoctlAnswer answer;
    answer.out.resize(std::min(full, length));
    // The second condition stops at the cut, so codes beyond a short buffer are dropped instead of
    // written past its end.
    for (std::size_t code = 0; code < count && code / 8 < answer.out.size(); ++code) {
        if (bits.test(code)) {
            // Lowest bit first, which matches the kernel's longs on a little-endian machine: code
            // 304 is bit 0 of byte 38.
            answer.out[code / 8] |= std::byte{static_cast<unsigned char>(1U << (code % 8))};
        }
    }
    answer.result = static_cast<int>(answer.out.size());
    return answer;
}

// A string with its terminating zero, cut to the caller's length without one, as
// str_to_user does; a string never set is ENOENT.
IoctlAnswer string_answer(const std::optional<std::string>& text, std::size_t length) {
    if (!text) {
        return {.result = -ENOENT, .out = {}};
    }
    IoctlAnswer answer;
    // The 1 is for the terminating zero, which c_str() supplies to the copy. "Pad" with a length
    // of 8 gives 4 bytes; with a length of 2 it gives "Pa" and no zero.
    answer.out.resize(std::min(text->size() + 1, length));
    std::memcpy(answer.out.data(), text->c_str(), answer.out.size());
    answer.result = static_cast<int>(answer.out.size());
    return answer;
}

// Copies the raw bytes, so Value must be trivially copyable. The result stays 0, unlike that of
// the bitmaps and strings, which return their byte count.
template <typename Value>
IoctlAnswer value_answer(const Value& value, std::size_t length) {
    IoctlAnswer answer;
    answer.out.resize(std::min(sizeof value, length));
    std::memcpy(answer.out.data(), &value, answer.out.size());
    return answer;
}

// Derived from the code sets, so a description need not list its types and the two cannot
// disagree. A device with keys and absolute axes gets bits 0, 1 and 3, a first byte of 0x0b.
std::bitset<EV_CNT> event_types(const Device& device) {
    std::bitset<EV_CNT> types;
    types.set(EV_SYN);
    types.set(EV_KEY, device.keys.any());
    types.set(EV_REL, device.relative_axes.any());
    types.set(EV_ABS, device.axes.any());
    types.set(EV_MSC, device.misc.any());
    return types;
}

IoctlAnswer capability_answer(const Device& device, unsigned int type, std::size_t length) {
    switch (type) {
        // Type 0 is EV_SYN, which has no codes of its own to report; its slot asks for the map of
        // event types.
        case 0:
            return bitmap_answer(event_types(device), length);
        case EV_KEY:
            return bitmap_answer(device.keys, length);
        case EV_REL:
            return bitmap_answer(device.relative_axes, length);
        case EV_ABS:
            return bitmap_answer(device.axes, length);
        case EV_MSC:
            return bitmap_answer(device.misc, length);
        // Types this filesystem never gives a device: the kernel's empty maps.
        case EV_SW:
            return bitmap_answer(std::bitset<SW_CNT>{}, length);
        case EV_LED:
            return bitmap_answer(std::bitset<LED_CNT>{}, length);
        case EV_SND:
            return bitmap_answer(std::bitset<SND_CNT>{}, length);
        case EV_FF:
            return bitmap_answer(std::bitset<FF_CNT>{}, length);
        default:
            return {.result = -EINVAL, .out = {}};
    }
}

}  // namespace

// Every field is optional: an empty text gives a Device with its defaults. The first bad line ends
// the parse with an exception, and no partly filled device is returned.
Device parse_device(std::string_view text) {
    Device device;
    std::size_t number = 0;
    while (!text.empty()) {
        // Counted before blank and comment lines are skipped, so the number in an error is the one
        // an editor shows.
        ++number;
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // The npos case needs its own branch: npos + 1 wraps to 0, and the loop would take the
        // same last line for ever.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        const auto words = split_words(line);
        // The emptiness test has to come first, as words[0] needs a word. Only a "#" that starts
        // the first word makes a comment; in "name Pad #2" it belongs to the name.
        if (words.empty() || words[0].starts_with('#')) {
            continue;
        }
        try {
            parse_field(device, line, words);
        } catch (const std::invalid_argument& error) {
            throw std::invalid_argument("line " + std::to_string(number) + " (" +
                                        std::string(line) + "): " + error.what());
        }
    }
    return device;
}

// Tries the commands in three steps: those of a fixed size by exact match, those of a free length
// with the size bits masked out, then the two families whose number includes an event type or an
// axis. What matches nowhere is EINVAL.
IoctlAnswer answer_ioctl(const Device& device, unsigned int command,
                         std::span<const std::byte> in) {
    if (device.ioctl_error != 0) {
        return {.result = -device.ioctl_error, .out = {}};
    }
    const std::size_t size = _IOC_SIZE(command);
    switch (command) {
        case EVIOCGVERSION:
            return value_answer(evdev_version, size);
        case EVIOCGID:
            return value_answer(device.id, size);
        // Accepted, though few callers get here: evdev takes the argument itself as the
        // flag, FUSE copies an int from it as from a pointer, so a grab of (void*)1 fails
        // in the kernel with EFAULT (evtest then says the node is grabbed). joydemo grabs
        // nothing.
        case EVIOCGRAB:
            return {};
        case EVIOCSCLOCKID: {
            // Starts as a value that is none of the accepted clocks, so an empty argument ends in
            // EINVAL. The clock is only checked, not stored.
            int clock = -1;
            std::memcpy(&clock, in.data(), std::min(sizeof clock, in.size()));
            const bool known =
                clock == CLOCK_REALTIME || clock == CLOCK_MONOTONIC || clock == CLOCK_BOOTTIME;
            return {.result = known ? 0 : -EINVAL, .out = {}};
        }
        default:
            break;
    }
    // The commands that carry the caller's length in their size bits.
    constexpr unsigned int size_bits = static_cast<unsigned int>(_IOC_SIZEMASK) << _IOC_SIZESHIFT;
    // With the size cleared, EVIOCGNAME(256) and EVIOCGNAME(32) both equal EVIOCGNAME(0), while
    // size still holds the caller's length for the cut.
    switch (command & ~size_bits) {
        case EVIOCGPROP(0):
            return bitmap_answer(device.props, size);
        case EVIOCGKEY(0):
            return bitmap_answer(device.pressed, size);
        case EVIOCGLED(0):
            return bitmap_answer(std::bitset<LED_CNT>{}, size);
        case EVIOCGSND(0):
            return bitmap_answer(std::bitset<SND_CNT>{}, size);
        case EVIOCGSW(0):
            return bitmap_answer(std::bitset<SW_CNT>{}, size);
        case EVIOCGNAME(0):
            return string_answer(device.name, size);
        case EVIOCGPHYS(0):
            return string_answer(device.phys, size);
        case EVIOCGUNIQ(0):
            return string_answer(device.uniq, size);
        default:
            break;
    }
    if (_IOC_TYPE(command) == 'E' && _IOC_DIR(command) == _IOC_READ) {
        const unsigned int number = _IOC_NR(command);
        // EV_MAX is 0x1f, all ones, so it works as a mask: number 0x23 splits into the base 0x20
        // and type 3, EV_ABS.
        if ((number & ~static_cast<unsigned int>(EV_MAX)) == _IOC_NR(EVIOCGBIT(0, 0))) {
            return capability_answer(device, number & EV_MAX, size);
        }
        if ((number & ~static_cast<unsigned int>(ABS_MAX)) == _IOC_NR(EVIOCGABS(0))) {
            // The kernel keeps absolute axis data only for a device with absolute axes.
            if (device.axes.none()) {
                return {.result = -EINVAL, .out = {}};
            }
            // The same split with ABS_MAX, 0x3f: number 0x41 is axis 1. The masked index always
            // fits the ABS_CNT entries parse_device leaves in absinfo, and an axis that was
            // neither described nor moved answers zeros.
            return value_answer(device.absinfo[number & ABS_MAX], size);
        }
    }
    return {.result = -EINVAL, .out = {}};
}

// The code bounds matter: bitset::set throws beyond its size and the vector index is unchecked.
// Other event types leave no state here, and whether the device declares the code is not asked.
void apply_event(Device& device, const input_event& event) {
    if (event.type == EV_KEY && event.code < KEY_CNT) {
        // An autorepeat has the value 2 and so counts as pressed; only 0 releases the key.
        device.pressed.set(event.code, event.value != 0);
    } else if (event.type == EV_ABS && event.code < ABS_CNT) {
        device.absinfo[event.code].value = event.value;
    }
}

// Each call uses up one failure, so it belongs to exactly one read. After "read_errors EIO 2" two
// calls return EIO and the third returns 0.
int take_read_error(Device& device) {
    if (device.failing_reads == 0) {
        return 0;
    }
    --device.failing_reads;
    return device.read_error;
}

// Pending read errors do not count here; only the two lying modes and a flood do.
bool always_readable(const Device& device) {
    return device.lie_readable || device.dribble != 0 || !device.flood.empty();
}

}  // namespace evdev_fs
