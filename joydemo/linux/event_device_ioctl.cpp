/*
 * Asks an open descriptor the evdev ioctls and turns the raw answers into the types of the queries
 * interface. The probe sends the version ioctl first and hands out a query object when that
 * succeeds; later questions go through the same retry wrapper, and a failed one becomes an empty
 * optional. The descriptor is borrowed, so it must stay open for as long as the query object is
 * used.
 */
#include "joydemo/linux/event_device_ioctl.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstddef>

#include <sys/ioctl.h>

namespace joydemo {
namespace {

constexpr std::size_t bits_per_word = sizeof(unsigned long) * CHAR_BIT;
using CodeWords = std::array<unsigned long, (KEY_CNT + bits_per_word - 1) / bits_per_word>;
// Long enough for any name a device gives; a longer one is cut off by the kernel.
constexpr std::size_t longest_name = 256;

// A signal can interrupt the call before it answers, so EINTR repeats it; other failures come back
// negative with errno set.
int checked_ioctl(int fd, unsigned long request, void* argument) {
    int result = 0;
    do {
        result = ::ioctl(fd, request, argument);
    } while (result < 0 && errno == EINTR);
    return result;
}

// Code n is bit n % bits_per_word of word n / bits_per_word: with 64-bit words BTN_SOUTH, 304, is
// bit 48 of word 4.
CodeBits bits_of(const CodeWords& words) {
    CodeBits bits;
    for (std::size_t code = 0; code < bits.size(); ++code) {
        if (((words.at(code / bits_per_word) >> (code % bits_per_word)) & 1U) != 0) {
            bits.set(code);
        }
    }
    return bits;
}

class IoctlQueries final : public EventDeviceQueries {
  public:
    explicit IoctlQueries(int fd) : fd_(fd) {}

    std::optional<DeviceId> id() override {
        input_id id{};
        if (checked_ioctl(fd_, EVIOCGID, &id) < 0) {
            return std::nullopt;
        }
        return DeviceId{id.bustype, id.vendor, id.product, id.version};
    }
    std::optional<std::string> name() override { return text(EVIOCGNAME(longest_name)); }
    std::optional<std::string> phys() override { return text(EVIOCGPHYS(longest_name)); }
    std::optional<std::string> uniq() override { return text(EVIOCGUNIQ(longest_name)); }
    std::optional<CodeBits> properties() override { return bits(EVIOCGPROP(sizeof(CodeWords))); }
    std::optional<CodeBits> codes(unsigned type) override {
        return bits(EVIOCGBIT(type, sizeof(CodeWords)));
    }
    std::optional<AxisInfo> axis(unsigned code) override {
        input_absinfo info{};
        // The code is added into the ioctl's request number, so one past the axes would form a
        // different request; it is refused before the call.
        if (code >= ABS_CNT || checked_ioctl(fd_, EVIOCGABS(code), &info) < 0) {
            return std::nullopt;
        }
        return AxisInfo{info.value, info.minimum, info.maximum, info.flat};
    }
    std::optional<CodeBits> keys_down() override { return bits(EVIOCGKEY(sizeof(CodeWords))); }

  private:
    std::optional<std::string> text(unsigned long request) {
        std::array<char, longest_name> buffer{};
        const int length = checked_ioctl(fd_, request, buffer.data());
        if (length < 0) {
            return std::nullopt;
        }
        // The kernel counts the NUL it writes; the last byte stays a NUL whatever it does.
        std::string result(buffer.data(), buffer.size() - 1);
        result.resize(result.find('\0') == std::string::npos ? result.size() : result.find('\0'));
        return result;
    }
    std::optional<CodeBits> bits(unsigned long request) {
        // Starts zeroed because the kernel may fill fewer bytes than the buffer has; codes beyond
        // its answer then read as absent.
        CodeWords words{};
        if (checked_ioctl(fd_, request, words.data()) < 0) {
            return std::nullopt;
        }
        return bits_of(words);
    }

    int fd_;
};

class KernelEventProbe final : public EventDeviceProbe {
  public:
    std::unique_ptr<EventDeviceQueries> event_device(const std::string& /*path*/, int fd) override {
        int version = 0;
        if (checked_ioctl(fd, EVIOCGVERSION, &version) < 0) {
            return nullptr;
        }
        return std::make_unique<IoctlQueries>(fd);
    }
};

}  // namespace

EventDeviceProbe& kernel_event_probe() {
    static KernelEventProbe probe;
    return probe;
}

}  // namespace joydemo
