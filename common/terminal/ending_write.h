// Writes to a terminal that give way to a request to end: a terminal whose output is
// stopped (tcflow's TCOOFF, a flow-controlled line) takes nothing until someone starts it
// again, and a program that noted an ending signal must still end soon.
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

// As write_all on `fd`, which must be non-blocking, waiting for it in ppoll until an end
// is requested: from then on what is left goes through write_all_within with what is left
// of the ending budget. The requesting signals are held off but for the wait itself, so
// that none can come between the look at the flag and the wait, which could otherwise wait
// for good on a terminal whose output is stopped. While it waits, `input_fd` is watched
// too when `take_input` is given, and `take_input` called when it has something; it
// returns whether to watch on. False when the descriptor refused the rest (errno says why)
// or the ending budget ran out.
[[nodiscard]] bool write_all_until_ended(int fd, std::string_view bytes, const EndRequest& end,
                                         int input_fd = -1,
                                         const std::function<bool()>& take_input = {});

// The terminal at `fd` opened once more, without blocking, for write_all_until_ended: an
// open file of its own, since the one of `fd` is shared with the shell, which must not
// find it non-blocking. Found by the name /proc gives the open descriptor, and checked to
// be the same character device; an invalid descriptor where `fd` is no terminal or it
// cannot be opened so.
suite::UniqueFd reopen_without_blocking(int fd);

}  // namespace terminal
