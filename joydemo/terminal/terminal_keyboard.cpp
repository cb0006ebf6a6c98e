/*
 * Queues decoded key codes from an input descriptor without ever blocking. Each query first calls
 * read_available, which polls with a zero timeout, feeds what it reads to the decoder and passes
 * the result to take, which fills the key queue and the break flag. The queries then answer from
 * that state alone, so an ended input still delivers its queued keys.
 */
#include "joydemo/terminal/terminal_keyboard.h"

#include <array>
#include <cerrno>
#include <string_view>
#include <utility>

#include <poll.h>
#include <unistd.h>

namespace joydemo {

TerminalKeyboard::TerminalKeyboard(int input_fd, Clock& clock, TextEncoding encoding,
                                   std::function<void()> second_break,
                                   std::function<void()> hung_up)
    : input_fd_(input_fd),
      clock_(clock),
      decoder_(encoding),
      second_break_(std::move(second_break)),
      hung_up_(std::move(hung_up)),
      input_is_terminal_(::isatty(input_fd) == 1) {}

std::optional<std::uint8_t> TerminalKeyboard::take_key() {
    read_available();
    if (keys_.empty()) {
        return std::nullopt;
    }
    const std::uint8_t key = keys_.front();
    keys_.pop_front();
    return key;
}

bool TerminalKeyboard::take_break_request() {
    read_available();
    const bool requested = break_request_;
    break_request_ = false;
    return requested;
}

// Reads first, so that keys typed but still unread go too; a pending break request survives.
void TerminalKeyboard::discard_keys() {
    read_available();
    keys_.clear();
}

bool TerminalKeyboard::input_ended() {
    read_available();
    return ended_ && keys_.empty();
}

void TerminalKeyboard::read_available() {
    if (watched_and_quiet_) {
        watched_and_quiet_ = false;
        return;
    }
    DecodedKeys& decoded = decoded_;
    decoded.keys.clear();
    decoded.break_requests = 0;
    std::array<char, 256> bytes{};
    std::size_t taken = 0;
    // The limit is tested before each read, so the last one may overshoot it: from 4095 bytes
    // taken, up to 4351.
    while (!ended_ && taken < read_limit) {
        // The terminal is read with VMIN 0, where a read of nothing looks like the end of
        // the input; asking first keeps the two apart.
        pollfd input{input_fd_, POLLIN, 0};
        const int ready = poll(&input, 1, 0);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            break;
        }
        if ((input.revents & POLLNVAL) != 0) {
            ended_ = true;
            break;
        }
        const ssize_t count = ::read(input_fd_, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 && errno == EAGAIN) {
            break;
        }
        if (count <= 0) {
            // Set before the callback and never reset, so the loop is not entered again and the
            // hang-up is told once. Read errors other than EINTR and EAGAIN count as the end too.
            ended_ = true;
            decoder_.finish(decoded);
            if (input_is_terminal_ && hung_up_) {
                hung_up_();
            }
            break;
        }
        taken += static_cast<std::size_t>(count);
        decoder_.feed(std::string_view(bytes.data(), static_cast<std::size_t>(count)), clock_.now(),
                      decoded);
    }
    // Where more waits unread, what is begun may well go on in it.
    if (taken < read_limit) {
        // Runs even when nothing was read, since a lone Escape is completed by time alone.
        decoder_.expire(clock_.now(), decoded);
    }
    take(decoded);
}

void TerminalKeyboard::take(const DecodedKeys& decoded) {
    if (decoded.break_requests > 0) {
        // Two presses in one batch count as a second break even with none pending.
        if ((break_request_ || decoded.break_requests > 1) && second_break_) {
            second_break_();
        }
        break_request_ = true;
    }
    for (const std::uint8_t key : decoded.keys) {
        if (keys_.size() < queue_limit) {
            keys_.push_back(key);
        }
    }
}

}  // namespace joydemo
