// Writes to a terminal that give way to a request to end: a terminal whose output is
// stopped (tcflow's TCOOFF, a flow-controlled line) takes nothing until someone starts it
// again, and a program asked to end (an ending signal noted, a quit key read) must still
// end soon.
#pragma once

#include <csignal>
#include <functional>
#include <string_view>

#include <signal.h>

#include "common/unique_fd.h"

namespace terminal {

// A request to end that a write's wait must give way to: the flag a handler of one of
// `signals` sets.
struct EndRequest {
    const volatile std::sig_atomic_t* noted = nullptr;
    sigset_t signals{};
};

// What a program asks for once it has taken the input that came while a write waited for
// the output: a key it reads then may be the one that ends it, and a write that went on
// waiting for a stopped terminal would hold that end for as long as the terminal stays
// stopped.
enum class AfterInput {
    keep_watching,
    // The input has nothing more to give (its end), or the program no longer reads it.
    stop_watching,
    // The program is to end: the write waits no longer, as after a noted signal.
    end_now,
};

// As write_all on `fd`, which must be non-blocking, waiting for it in ppoll until an end
// is requested: from then on what is left goes through write_all_within with what is left
// of the ending budget. The requesting signals are held off but for the wait itself, so
// that none can come between the look at the flag and the wait, which could otherwise wait
// for good on a terminal whose output is stopped. While it waits, `input_fd` is watched
// too when `take_input` is given, and `take_input` called when it has something; what it
// returns may request the end too (AfterInput::end_now). False when the descriptor
// refused the rest (errno says why) or the ending budget ran out.
[[nodiscard]] bool write_all_until_ended(int fd, std::string_view bytes, const EndRequest& end,
                                         int input_fd = -1,
                                         const std::function<AfterInput()>& take_input = {});

// The wait of write_all_until_ended on its own, for a program that must know the output
// takes bytes again before it writes in a way that cannot give way (with its signals held
// off): true once `fd` takes bytes or has an error for the next write to meet, false when
// an end was requested first, by a noted signal or by the input.
[[nodiscard]] bool wait_until_output_takes_bytes(int fd, const EndRequest& end, int input_fd,
                                                 const std::function<AfterInput()>& take_input);

// The terminal at `fd` opened once more, without blocking, for write_all_until_ended: an
// open file of its own, since the one of `fd` is shared with the shell, which must not
// find it non-blocking. Found by the name /proc gives the open descriptor, and checked to
// be the same character device; an invalid descriptor where `fd` is no terminal or it
// cannot be opened so.
suite::UniqueFd reopen_without_blocking(int fd);

}  // namespace terminal
