// What the two floor programs share: the move's bytes, the stick's records and the wait's
// other sources (the keyboard and the signal pipe), each done with the least work.
#pragma once

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <linux/input.h>
#include <linux/joystick.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace floor_parts {

constexpr int first_column = 1;
constexpr int last_column = 80;
constexpr int first_row = 1;
constexpr int last_row = 25;
// joydemo's thresholds with the usual calibration: beyond about 3/4 of the travel.
constexpr int push_threshold = 24000;

inline std::int64_t now_ns() {
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return std::int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec;
}

inline timespec timespec_of(std::int64_t ns) {
    return timespec{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

inline void append_number(std::string& out, int value) {
    std::array<char, 12> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    out.append(digits.data(), result.ptr);
}

inline void append_move_to(std::string& out, int row, int column) {
    out += "\x1b[";
    append_number(out, row);
    out += ';';
    append_number(out, column);
    out += 'H';
}

// Erases the figure at (row, column) and draws it at (to_row, to_column), cell by cell in
// the order the screen goes, leaving out the cursor move where the second cell follows
// the first.
inline void append_move(std::string& out, int row, int column, int to_row, int to_column) {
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

// The figure and the stick as far as the floor knows them.
struct Figure {
    int x = 0;
    int y = 0;
    int row = 10;
    int column = 20;

    int to_column() const {
        const int dx = x > push_threshold ? 1 : x < -push_threshold ? -1 : 0;
        return std::max(first_column, std::min(last_column, column + dx));
    }
    int to_row() const {
        const int dy = y > push_threshold ? 1 : y < -push_threshold ? -1 : 0;
        return std::max(first_row, std::min(last_row, row + dy));
    }
    bool moving() const { return to_column() != column || to_row() != row; }
};

inline int signal_pipe_write = -1;

inline void note_signal(int) {
    const int saved = errno;
    const char note = 's';
    [[maybe_unused]] const ssize_t written = write(signal_pipe_write, &note, 1);
    errno = saved;
}

// Like joydemo: a resize or a continue after a stop noted through a pipe that the wait
// watches, and the keyboard read without blocking. False when the pipe cannot be made.
inline bool watch_signals_and_keyboard(std::array<int, 2>& signal_pipe) {
    if (pipe2(signal_pipe.data(), O_NONBLOCK | O_CLOEXEC) != 0) {
        return false;
    }
    signal_pipe_write = signal_pipe[1];
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGWINCH, &action, nullptr);
    sigaction(SIGCONT, &action, nullptr);
    const int keyboard_flags = fcntl(STDIN_FILENO, F_GETFL);
    fcntl(STDIN_FILENO, F_SETFL, keyboard_flags | O_NONBLOCK);
    return true;
}

// Takes whatever is there, so that the next poll sleeps again.
inline void drain(int fd) {
    std::array<char, 256> bytes{};
    while (read(fd, bytes.data(), bytes.size()) > 0) {
    }
}

// The stick's records since the last read, in one read: false once its writer is gone or
// the device unplugged, which ends the run.
inline bool take_js_records(int fd, Figure& figure) {
    std::array<js_event, 64> events{};
    const ssize_t count = read(fd, events.data(), sizeof events);
    if (count == 0) {
        return false;
    }
    for (ssize_t index = 0; index < count / static_cast<ssize_t>(sizeof(js_event)); ++index) {
        const js_event& event = events[static_cast<std::size_t>(index)];
        if ((event.type & JS_EVENT_AXIS) != 0 && event.number == 0) {
            figure.x = event.value;
        } else if ((event.type & JS_EVENT_AXIS) != 0 && event.number == 1) {
            figure.y = event.value;
        }
    }
    return true;
}

inline bool take_input_events(int fd, Figure& figure) {
    std::array<input_event, 64> events{};
    const ssize_t count = read(fd, events.data(), sizeof events);
    if (count == 0 || (count < 0 && errno == ENODEV)) {
        return false;
    }
    for (ssize_t index = 0; index < count / static_cast<ssize_t>(sizeof(input_event)); ++index) {
        const input_event& event = events[static_cast<std::size_t>(index)];
        if (event.type == EV_ABS && event.code == ABS_X) {
            figure.x = event.value;
        } else if (event.type == EV_ABS && event.code == ABS_Y) {
            figure.y = event.value;
        }
    }
    return true;
}

// The stick named by JOYDEMO_DEVICE, opened without blocking; -1 when there is none.
// `event_device` tells whether it answers as an event device (EVIOCGVERSION).
inline int open_stick(bool& event_device) {
    const char* device = std::getenv("JOYDEMO_DEVICE");
    if (device == nullptr) {
        return -1;
    }
    const int fd = open(device, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    int version = 0;
    event_device = fd >= 0 && ioctl(fd, EVIOCGVERSION, &version) == 0;
    return fd;
}

inline std::int64_t sample_period_ns() {
    if (const char* sample = std::getenv("JOYDEMO_SAMPLE_US")) {
        return std::strtoll(sample, nullptr, 10) * 1000;
    }
    return 1'100'000;
}

// One move's bytes in one write; false when the terminal is gone.
inline bool write_move(std::string& out, Figure& figure) {
    out.clear();
    const int to_row = figure.to_row();
    const int to_column = figure.to_column();
    append_move(out, figure.row, figure.column, to_row, to_column);
    if (write(STDOUT_FILENO, out.data(), out.size()) < 0 && errno != EINTR) {
        return false;
    }
    figure.row = to_row;
    figure.column = to_column;
    return true;
}

}  // namespace floor_parts
