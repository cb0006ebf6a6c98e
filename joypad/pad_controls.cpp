/*
 * Routes each terminal token to the part that keeps its effect: the latch at first, and after the
 * switch either the held keys or the timed taps. Quit, suspend and step keys are dealt with before
 * that choice, so they act alike under both schemes. The state is worked out on request from
 * whatever those parts hold at the given time. The switch goes one way, from latched to held, and
 * starts with fresh trackers.
 */
#include "joypad/pad_controls.h"

namespace joypad {
namespace {

bool is_fire(Key key) {
    return key == Key::fire_1 || key == Key::fire_2 || key == Key::both_fires;
}

}  // namespace

Command PadControls::take(const terminal::Token& token, Time now) {
    using terminal::KeyEvent;
    // An answer is no key press, so it ends here whatever its flags: in the tests 11 and 3 switch
    // the scheme, 1 and 0 leave it latched.
    if (const auto flags = terminal::keyboard_mode_answer(token)) {
        if ((*flags & terminal::reports_event_types) != 0) {
            hold_keys_from_now_on();
        }
        return Command::none;
    }
    const KeyEvent event = terminal::key_event(token);
    // Done before the key is looked up, so that the release of a key bound to nothing switches the
    // scheme too.
    if (event == KeyEvent::release) {
        hold_keys_from_now_on();
    }
    const auto key = key_for(token);
    if (!key) {
        return Command::none;
    }
    switch (*key) {
        case Key::quit:
            return event == KeyEvent::release ? Command::none : Command::quit;
        case Key::suspend:
            return event == KeyEvent::release ? Command::none : Command::suspend;
        case Key::quit_by_signal:
            return event == KeyEvent::release ? Command::none : Command::quit_by_signal;
        case Key::step_up:
        case Key::step_down:
        case Key::step_left:
        case Key::step_right:
            if (event != KeyEvent::release) {
                steps_.push_back(*key);
            }
            return Command::none;
        default:
            break;
    }
    if (scheme_ == KeyScheme::latched) {
        latch_.press(*key, now);
        return Command::none;
    }
    if (*key == Key::centre) {
        held_.centre();
        return Command::none;
    }
    // A plain character never brings a release, so as a held key it would stay down; it is timed
    // instead.
    if (token.kind != terminal::TokenKind::csi) {
        taps_.press(*key, now);
    } else if (event == KeyEvent::release) {
        // Matched by the physical key and not by its meaning: with two keys pulling the same way,
        // letting go of one leaves the other pulling.
        held_.release(key_identity(token));
    } else {
        held_.press(key_identity(token), *key);
        // Repeats are left out, or one at 4850 ms would keep the button down until 5000 although
        // the key came up at 4900.
        if (event == KeyEvent::press && is_fire(*key)) {
            taps_.press(*key, now);  // down for a tap's length at the least
        }
    }
    return Command::none;
}

// The axis is replaced, not added to: a step left from x = 32767 gives -32767, not 0. The other
// axis and the buttons stay as they were.
PadState stepped(const PadState& around, Key step) {
    PadState pushed = around;
    switch (step) {
        case Key::step_up:
            pushed.y_value = -axis_extreme;
            break;
        case Key::step_down:
            pushed.y_value = axis_extreme;
            break;
        case Key::step_left:
            pushed.x_value = -axis_extreme;
            break;
        case Key::step_right:
            pushed.x_value = axis_extreme;
            break;
        default:
            break;
    }
    return pushed;
}

PadState PadControls::state(Time now) const {
    if (scheme_ == KeyScheme::latched) {
        return latch_.state(now);
    }
    const PadState held = held_.state();
    const PadState tapped = taps_.state(now);
    // Each axis is chosen by itself, and a held value of 0 counts as no pull, so a tap can move
    // one axis while a held key has the other.
    return {.x_value = held.x_value != 0 ? held.x_value : tapped.x_value,
            .y_value = held.y_value != 0 ? held.y_value : tapped.y_value,
            .fire_1 = held.fire_1 || tapped.fire_1,
            .fire_2 = held.fire_2 || tapped.fire_2};
}

// Held keys are not asked, since they come up only through a token and never through time.
std::optional<PadControls::Time> PadControls::next_release(Time now) const {
    return scheme_ == KeyScheme::latched ? latch_.next_release(now) : taps_.next_release(now);
}

void PadControls::hold_keys_from_now_on() {
    // Every later release comes through here as well; without this return each one would drop all
    // the keys still held.
    if (scheme_ == KeyScheme::held) {
        return;
    }
    // What the latch holds was pushed by presses whose releases went unseen: the new
    // scheme starts from the centre, with the buttons up.
    scheme_ = KeyScheme::held;
    held_ = HeldKeys{};
    taps_ = HoldTracker(times_.buttons);
}

}  // namespace joypad
