/*
 * Each key waits in a queue with its arrival time, and only the front one is compared with the
 * clock. A key with a later time therefore blocks those behind it, which is why they must be typed
 * in time order.
 */
#include "joydemo/testing/scripted_keyboard.h"

#include <algorithm>

namespace joydemo::testing {

void ScriptedKeyboard::type(std::uint8_t key, std::chrono::nanoseconds at) {
    keys_.push_back(TimedKey{key, at});
}

void ScriptedKeyboard::press_break(std::chrono::nanoseconds at) {
    // There is room for one break, so a second call replaces one not yet taken.
    break_at_ = at;
}

std::optional<std::uint8_t> ScriptedKeyboard::take_key() {
    // Counted so that a loop that asks for keys without waiting ends in `ClockStalled`.
    clock_.note_poll();
    if (keys_.empty() || keys_.front().at > clock_.current()) {
        return std::nullopt;
    }
    const std::uint8_t key = keys_.front().key;
    keys_.pop_front();
    ++keys_taken_;
    return key;
}

bool ScriptedKeyboard::take_break_request() {
    if (!break_at_ || *break_at_ > clock_.current()) {
        return false;
    }
    break_at_.reset();
    return true;
}

void ScriptedKeyboard::discard_keys() {
    // Stops at the first key still to come, which stays for later.
    while (!keys_.empty() && keys_.front().at <= clock_.current()) {
        keys_.pop_front();
    }
}

std::size_t ScriptedKeyboard::keys_waiting() const {
    return static_cast<std::size_t>(
        std::count_if(keys_.begin(), keys_.end(),
                      [this](const TimedKey& key) { return key.at <= clock_.current(); }));
}

}  // namespace joydemo::testing
