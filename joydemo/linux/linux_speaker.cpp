#include "joydemo/linux/linux_speaker.h"

#include <linux/kd.h>
#include <sys/ioctl.h>

namespace joydemo {
namespace {
// The console counts the tone's period in cycles of the PC timer's input clock.
constexpr long tone_clock_hz = 1193180;
}  // namespace

void LinuxSpeaker::sound(int frequency_hz, std::chrono::milliseconds duration) {
    if (!session_.output_is_terminal() || frequency_hz <= 0) {
        return;
    }
    const long period = tone_clock_hz / frequency_hz;
    const long tone = (static_cast<long>(duration.count()) << 16) | (period & 0xFFFF);
    if (ioctl(session_.output_fd(), KDMKTONE, tone) != 0) {
        session_.write("\a");
    }
}

}  // namespace joydemo
