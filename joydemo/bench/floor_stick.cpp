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
//   JOYDEMO_DEVICE=<fifo, js or event device> [JOYDEMO_SAMPLE_US=1100] floor_stick
#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <linux/input.h>
#include <linux/joystick.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr int first_column = 1;
constexpr int last_column = 80;
constexpr int first_row = 1;
constexpr int last_row = 25;
// joydemo's thresholds with the usual calibration: beyond about 3/4 of the travel.
constexpr int push_threshold = 24000;

std::int64_t now_ns() {
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return std::int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec;
}

void append_number(std::string& out, int value) {
    std::array<char, 12> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    out.append(digits.data(), result.ptr);
}

void append_move_to(std::string& out, int row, int column) {
    out += "\x1b[";
    append_number(out, row);
    out += ';';
    append_number(out, column);
    out += 'H';
}

// Erases the figure at (row, column) and draws it at (to_row, to_column), cell by cell in
// the order the screen goes, leaving out the cursor move where the second cell follows
// the first.
void append_move(std::string& out, int row, int column, int to_row, int to_column) {
    const bool erase_first = row < to_row || (row == to_row && column < to_column);
    const int first_row_drawn = erase_first ? row : to_row;
    const int first_column_drawn = erase_first ? column : to_column;
    const int second_row = erase_first ? to_row : row;
    const int second_column = erase_first ? to_column : column;
    append_move_to(out, first_row_drawn, first_column_drawn);
    out += erase_first ? ' ' : '@';
    if (second_row != first_row_drawn || second_column != first_column_drawn + 1) {
        append_move_to(out, second_row, second_column);
    }
    out += erase_first ? '@' : ' ';
}

int signal_pipe_write = -1;

void note_signal(int) {
    const int saved = errno;
    const char note = 's';
    [[maybe_unused]] const ssize_t written = write(signal_pipe_write, &note, 1);
    errno = saved;
}

// Takes whatever is there, so that the next poll sleeps again.
void drain(int fd) {
    std::array<char, 256> bytes{};
    while (read(fd, bytes.data(), bytes.size()) > 0) {
    }
}

// The stick's records since the last read, in one read: false once its writer is gone or
// the device unplugged, which ends the run.
bool take_js_records(int fd, int& x, int& y) {
    std::array<js_event, 64> events{};
    const ssize_t count = read(fd, events.data(), sizeof events);
    if (count == 0) {
        return false;
    }
    for (ssize_t index = 0; index < count / static_cast<ssize_t>(sizeof(js_event)); ++index) {
        const js_event& event = events[static_cast<std::size_t>(index)];
        if ((event.type & JS_EVENT_AXIS) != 0 && event.number == 0) {
            x = event.value;
        } else if ((event.type & JS_EVENT_AXIS) != 0 && event.number == 1) {
            y = event.value;
        }
    }
    return true;
}

bool take_input_events(int fd, int& x, int& y) {
    std::array<input_event, 64> events{};
    const ssize_t count = read(fd, events.data(), sizeof events);
    if (count == 0 || (count < 0 && errno == ENODEV)) {
        return false;
    }
    for (ssize_t index = 0; index < count / static_cast<ssize_t>(sizeof(input_event)); ++index) {
        const input_event& event = events[static_cast<std::size_t>(index)];
        if (event.type == EV_ABS && event.code == ABS_X) {
            x = event.value;
        } else if (event.type == EV_ABS && event.code == ABS_Y) {
            y = event.value;
        }
    }
    return true;
}

}  // namespace

int main() {
    const char* device = std::getenv("JOYDEMO_DEVICE");
    if (device == nullptr) {
        return 2;
    }
    const int fd = open(device, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return 2;
    }
    int version = 0;
    const bool event_device = ioctl(fd, EVIOCGVERSION, &version) == 0;
    std::int64_t period_ns = 1'100'000;
    if (const char* sample = std::getenv("JOYDEMO_SAMPLE_US")) {
        period_ns = std::strtoll(sample, nullptr, 10) * 1000;
    }

    std::array<int, 2> signal_pipe{};
    if (pipe2(signal_pipe.data(), O_NONBLOCK | O_CLOEXEC) != 0) {
        return 2;
    }
    signal_pipe_write = signal_pipe[1];
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGWINCH, &action, nullptr);
    sigaction(SIGCONT, &action, nullptr);
    const int keyboard_flags = fcntl(STDIN_FILENO, F_GETFL);
    fcntl(STDIN_FILENO, F_SETFL, keyboard_flags | O_NONBLOCK);

    std::string out;
    out.reserve(64);
    int x = 0;
    int y = 0;
    int row = 10;
    int column = 20;
    std::int64_t next_move = 0;
    for (;;) {
        const int dx = x > push_threshold ? 1 : x < -push_threshold ? -1 : 0;
        const int dy = y > push_threshold ? 1 : y < -push_threshold ? -1 : 0;
        const int to_column = std::max(first_column, std::min(last_column, column + dx));
        const int to_row = std::max(first_row, std::min(last_row, row + dy));
        const bool moving = to_column != column || to_row != row;
        timespec timeout{};
        const timespec* wait = nullptr;
        if (moving) {
            const std::int64_t remaining = std::max<std::int64_t>(0, next_move - now_ns());
            timeout.tv_sec = static_cast<time_t>(remaining / 1'000'000'000);
            timeout.tv_nsec = static_cast<long>(remaining % 1'000'000'000);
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
            if (!(event_device ? take_input_events(fd, x, y) : take_js_records(fd, x, y))) {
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
            out.clear();
            append_move(out, row, column, to_row, to_column);
            if (write(STDOUT_FILENO, out.data(), out.size()) < 0 && errno != EINTR) {
                return 1;
            }
            row = to_row;
            column = to_column;
            next_move += period_ns;
        }
    }
}
