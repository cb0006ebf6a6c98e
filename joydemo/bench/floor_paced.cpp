// The paced floor for joydemo's figure loop: floor_stick's job with the stick read as
// joydemo's passes read it, once at each sample point. While the figure stands it sleeps
// in poll() on the stick, the keyboard and the signal pipe; once a push moves it, the
// stick is left out of the wait, which then ends only at the next sample point, where one
// read takes whatever the stick sent since and one write makes the move: one wake-up and
// three system calls a move, however often the stick sends. A record that comes between
// two sample points wakes nobody.
//
//   JOYDEMO_DEVICE=<fifo, js or event device> [JOYDEMO_SAMPLE_US=1100] floor_paced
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
    const auto take = [&](Figure& figure) {
        return event_device ? take_input_events(fd, figure) : take_js_records(fd, figure);
    };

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
        // The stick last, so that leaving it out is a shorter list.
        std::array<pollfd, 3> watched = {pollfd{STDIN_FILENO, POLLIN, 0},
                                         pollfd{signal_pipe[0], POLLIN, 0}, pollfd{fd, POLLIN, 0}};
        const int ready = ppoll(watched.data(), moving ? 2 : 3, wait, nullptr);
        if (ready < 0 && errno != EINTR) {
            return 1;
        }
        if (ready > 0 && watched[0].revents != 0) {
            drain(STDIN_FILENO);
        }
        if (ready > 0 && watched[1].revents != 0) {
            drain(signal_pipe[0]);
        }
        if (!moving) {
            if (ready > 0 && watched[2].revents != 0) {
                if (!take(figure)) {
                    return 0;  // the writer is gone: the run is over
                }
                next_move = now_ns() + period_ns;
            }
            continue;
        }
        if (ready != 0 || now_ns() < next_move) {
            continue;
        }
        // The sample point: the stick as it is now decides this move.
        if (!take(figure)) {
            return 0;
        }
        if (figure.moving() && !write_move(out, figure)) {
            return 1;
        }
        next_move += period_ns;
    }
}
