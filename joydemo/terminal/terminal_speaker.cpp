#include "joydemo/terminal/terminal_speaker.h"

#include <linux/kd.h>
#include <sys/ioctl.h>

#include "joydemo/facilities/system_tick.h"

namespace joydemo {
namespace {
// The console counts the tone's period in cycles of the PC timer's input clock, the same
// clock whose divided rate is the system tick.
constexpr long tone_clock_hz = system_tick::timer_input_hz;
}  // namespace

void TerminalSpeaker::sound(int frequency_hz, std::chrono::milliseconds duration) {
    if (!session_.output_is_terminal() || frequency_hz <= 0) {
        return;
    }
    const long period = tone_clock_hz / frequency_hz;
    const long tone = (static_cast<long>(duration.count()) << 16) | (period & 0xFFFF);
    if (ioctl(session_.output_fd(), KDMKTONE, tone) != 0) {
        // Ignored on purpose: a terminal that refuses the bell has gone, and a beep that
        // is not heard changes nothing the program does.
        [[maybe_unused]] const bool lost = !session_.write("\a");
    }
}

}  // namespace joydemo
