// The floor for joydemo's figure loop: the least a program can do on a Linux terminal to
// move a figure with a joystick at joydemo's pace. It sleeps in poll() on the device
// while the stick rests, takes the records when they come, and while the stick is
// pushed moves the figure once a sample period with one write of the same bytes joydemo
// sends for the move. Like joydemo it watches the keyboard and a pipe its signal handler
// writes to (a resize, a stop and continue) in the same poll, and takes what comes
// there. No screen model, no calibration, no buttons: only the cost that no program
// doing this job can avoid. An event device (one that answers EVIOCGVERSION) is read as
// input_event records, its X and Y taken as they come: the bench's event stick spans
// +-32767, the js interface's range, so that the floor needs no correction.
//
// floor_paced is the other floor: it reads the stick at each sample point instead.
//
//   JOYDEMO_DEVICE=<fifo, js or event device> [JOYDEMO_SAMPLE_US=1100] floor_stick
#include <array>
#include <cerrno>
#include <cstdint>
#include <string>

#include <poll.h>
#include <unistd.h>

#include "joydemo/bench/floor_parts.h"

int main() {
    using namespace floor_parts;
    bool event_device = false;
    const int fd = open_stick(event_device);
    if (fd < 0) {
        return 2;
    }
    const std::int64_t period_ns = sample_period_ns();
    std::array<int, 2> signal_pipe{};
    if (!watch_signals_and_keyboard(signal_pipe)) {
        return 2;
    }

    std::string out;
    out.reserve(64);
    Figure figure;
    std::int64_t next_move = 0;
    for (;;) {
        const bool moving = figure.moving();
        timespec timeout{};
        const timespec* wait = nullptr;
        if (moving) {
            timeout = timespec_of(std::max<std::int64_t>(0, next_move - now_ns()));
            wait = &timeout;
        }
        std::array<pollfd, 3> watched = {pollfd{fd, POLLIN, 0}, pollfd{STDIN_FILENO, POLLIN, 0},
                                         pollfd{signal_pipe[0], POLLIN, 0}};
        const int ready = ppoll(watched.data(), watched.size(), wait, nullptr);
        if (ready < 0 && errno != EINTR) {
            return 1;
        }
        if (ready > 0 && watched[1].revents != 0) {
            drain(STDIN_FILENO);
        }
        if (ready > 0 && watched[2].revents != 0) {
            drain(signal_pipe[0]);
        }
        if (ready > 0 && watched[0].revents != 0) {
            if (!(event_device ? take_input_events(fd, figure) : take_js_records(fd, figure))) {
                return 0;  // the writer is gone: the run is over
            }
            if (!moving) {
                next_move = now_ns() + period_ns;
            }
            continue;
        }
        if (ready > 0) {
            continue;
        }
        if (moving && now_ns() >= next_move) {
            if (!write_move(out, figure)) {
                return 1;
            }
            next_move += period_ns;
        }
    }
}
