#include "joypad/paced_controls.h"

#include <algorithm>

namespace joypad {

Command PacedControls::take(const terminal::Token& token, Time now) {
    // A command is known by what it would do, and does it at once: quitting with keys
    // still waiting must not wait for a reader that may never come.
    PadControls trial = controls_;
    if (trial.take(token, now) != Command::none) {
        return controls_.take(token, now);
    }
    const bool repeat = last_key_ == token && now - last_key_at_ >= times_.repeat_gap &&
                        now - last_key_at_ <= times_.longest_repeat_gap;
    last_key_ = token;
    last_key_at_ = now;
    if (repeat) {
        // The key it repeats still waits: it will hold when its turn comes.
        if (!keys_.empty() && keys_.back() == token) {
            return Command::none;
        }
        if (keys_.empty()) {
            controls_.take(token, now);
            queue_steps(true);
            return Command::none;
        }
    }
    keys_.push_back(token);
    return Command::none;
}

void PacedControls::feed(const terminal::Token& token, Time now) {
    controls_.take(token, now);
    queue_steps(false);
}

void PacedControls::queue_steps(bool repeated) {
    for (const Key step : controls_.take_steps()) {
        if (!repeated || steps_.empty()) {
            steps_.push_back(step);
        }
    }
}

bool PacedControls::play_over(Time now, bool reading, bool unread) {
    if (playing_ == Playing::nothing || !reading) {
        return true;
    }
    if (unread) {
        return false;
    }
    if (!taken_at_) {
        taken_at_ = now;
    }
    return playing_ == Playing::step || !play_changed_buttons_ ||
           now >= *taken_at_ + times_.button_seen;
}

Play PacedControls::next_play(Time now, bool reading, bool unread) {
    if (!play_over(now, reading, unread)) {
        return {};
    }
    playing_ = Playing::nothing;
    taken_at_.reset();
    if (!reading) {
        while (!keys_.empty()) {
            feed(keys_.front(), now);
            keys_.pop_front();
        }
        steps_.clear();
    }
    for (;;) {
        while (!steps_.empty()) {
            const PadState pushed = stepped(sent_, steps_.front());
            steps_.pop_front();
            if (pushed != sent_) {
                playing_ = Playing::step;
                return Play{.state = std::nullopt, .pushed = pushed, .rest = sent_};
            }
        }
        const PadState wanted = controls_.state(now);
        if (wanted != sent_) {
            playing_ = Playing::state;
            play_changed_buttons_ = wanted.fire_1 != sent_.fire_1 || wanted.fire_2 != sent_.fire_2;
            sent_ = wanted;
            return Play{.state = wanted, .pushed = std::nullopt, .rest = sent_};
        }
        if (keys_.empty()) {
            return {};
        }
        feed(keys_.front(), now);
        keys_.pop_front();
    }
}

std::optional<PacedControls::Time> PacedControls::next_look(Time now) const {
    std::optional<Time> look = controls_.next_release(now);
    // A play taken by the reader ends by time alone; one not taken yet ends by a read,
    // which wakes joypad through the FIFO's watch.
    if (playing_ == Playing::state && play_changed_buttons_ && taken_at_) {
        const Time end = *taken_at_ + times_.button_seen;
        look = look ? std::min(*look, end) : end;
    }
    return look;
}

}  // namespace joypad
