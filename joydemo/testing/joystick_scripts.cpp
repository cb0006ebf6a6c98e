/*
 * Queues steps on the joystick and returns at once; the program under test plays them later
 * through its samples. A calibration is ten holds of three ticks, so 30 ticks of clock time.
 */
#include "joydemo/testing/joystick_scripts.h"

#include "joydemo/testing/fake_machine.h"

namespace joydemo::testing {

void script_press_and_release(ScriptedJoystick& joystick, StickPoint at) {
    joystick.hold(stick_at(at.x, at.y), ticks(3));
    joystick.hold(stick_at(at.x, at.y, Buttons::first), ticks(3));
    joystick.hold(stick_at(at.x, at.y), ticks(3));
}

void script_calibration(ScriptedJoystick& joystick, StickPoint upper_left, StickPoint lower_right) {
    joystick.hold(stick_at(centre.x, centre.y), ticks(3));
    script_press_and_release(joystick, upper_left);
    script_press_and_release(joystick, lower_right);
    script_press_and_release(joystick, centre);
}

}  // namespace joydemo::testing
