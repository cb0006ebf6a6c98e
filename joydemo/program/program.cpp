// joydemo's own logic. It runs in two phases over the program-wide state: the start-up
// with the joystick detection and the calibration dialogue, then the figure loop. All
// screen, keyboard, speaker and joystick access goes through the facilities.
//
// Texts are code page 437 bytes: 0x84 is "ä", 0x81 is "ü".
#include "joydemo/program/program.h"

#include <cstdint>
#include <string_view>

namespace joydemo {
namespace {

constexpr std::int16_t button_1_code = 1;
constexpr std::int16_t button_2_code = 5;

// Reading the x axis takes a new sample; the y axis gives that sample's other value.
constexpr std::int16_t x_axis = 0;
constexpr std::int16_t y_axis = 1;

// The text screen both phases set up: text mode, the colour switch at 0, and page 0 both
// written and shown.
constexpr std::int16_t text_mode = 0;
constexpr std::int16_t colour_switch = 0;
constexpr std::int16_t first_page = 0;
constexpr std::int16_t screen_width = 80;

// PC colour numbers.
constexpr std::int16_t black = 0;
constexpr std::int16_t brown = 6;
constexpr std::int16_t light_grey = 7;
constexpr std::int16_t light_blue = 9;  // as a background only its low three bits count: blue
constexpr std::int16_t yellow = 14;
constexpr std::int16_t white = 15;

// How close the stick has to come to a calibrated extreme, in reading units, before the
// figure moves.
constexpr std::int16_t movement_margin = 6;

constexpr std::int16_t first_column = 1;
constexpr std::int16_t last_column = 80;
constexpr std::int16_t first_row = 1;
constexpr std::int16_t last_row = 25;

constexpr std::int16_t start_colour = yellow;
constexpr std::int16_t first_colour = black;
constexpr std::int16_t last_colour = white;
constexpr std::int16_t start_figure = 64;  // "@"
constexpr std::int16_t first_figure = 33;  // "!"
constexpr std::int16_t last_figure = 128;  // "Ç"
constexpr std::int16_t start_column = 20;
constexpr std::int16_t start_row = 10;

constexpr std::string_view calibration_title = "Joystick-Kalibration";
constexpr std::string_view upper_left_prompt =
    "Bewege den Joystick in die obere linke Schalterstellung und bet\x84tige";
constexpr std::string_view lower_right_prompt =
    "Bewege den Joystick in die untere rechte Schalterstellung und bet\x84tige";
constexpr std::string_view prompt_end = "einen der beiden Buttons.";
constexpr std::string_view calibration_done =
    "Kalibrierung beendet. Button bet\x84tigen, um fortzusetzen.";
constexpr std::string_view error_title = "Fehler! ";
constexpr std::string_view error_advice = "Bitte noch einmal kalibrieren.";
constexpr std::string_view no_joystick = "Kein Joystick am Computer angeschlossen!";
constexpr std::string_view any_key =
    "Beliebige Taste dr\x81"
    "cken...";

constexpr std::string_view help_lines[] = {
    "Joystickschalter: Figur bewegen.",
    "Feuerknopf 1:     Farbe \x84ndern.",
    "Feuerknopf 2:     Figur \x84ndern.",
    "Beide zugleich:   Programm beenden.",
};

enum class Direction { right, left, down, up };

void print_line(Facilities& facilities, std::string_view text) {
    facilities.print_text(text);
    facilities.print_line_end();
}

void print_empty_lines(Facilities& facilities, int count) {
    for (int line = 0; line < count; ++line) {
        facilities.print_line_end();
    }
}

// Both buttons are read in every pass before the test, so that pressing both together
// counts as one press.
void read_buttons(Facilities& facilities, ProgramState& state) {
    state.button_1 = facilities.read_trigger(button_1_code);
    state.button_2 = facilities.read_trigger(button_2_code);
}

void wait_for_press(Facilities& facilities, ProgramState& state) {
    do {
        read_buttons(facilities, state);
    } while (state.button_1 == 0 && state.button_2 == 0);
}

void wait_for_release(Facilities& facilities, ProgramState& state) {
    do {
        read_buttons(facilities, state);
    } while (state.button_1 != 0 || state.button_2 != 0);
}

// Leads the user through the upper left and the lower right position until the readings
// give left_x < right_x and top_y < bottom_y, then waits for a fresh press and release.
// The error screen takes the place of the title's three rows, so every attempt shows its
// prompts on the same rows and nothing ever scrolls.
void calibrate(Facilities& facilities, ProgramState& state) {
    facilities.set_screen_mode(text_mode, colour_switch, first_page, first_page);
    facilities.set_colour(white, black, black);
    facilities.set_width(screen_width);
    facilities.clear_screen();
    print_line(facilities, calibration_title);
    print_empty_lines(facilities, 2);

    for (;;) {
        print_empty_lines(facilities, 2);
        facilities.set_colour(light_grey);

        // No release wait before this press: a button still down ends it at once.
        print_line(facilities, upper_left_prompt);
        print_line(facilities, prompt_end);
        wait_for_press(facilities, state);
        state.left_x = facilities.read_stick(x_axis);
        state.top_y = facilities.read_stick(y_axis);
        wait_for_release(facilities, state);

        print_empty_lines(facilities, 3);
        print_line(facilities, lower_right_prompt);
        print_line(facilities, prompt_end);
        // A sample whose value is not used, kept so that the port is read exactly as the
        // dialogue always read it.
        facilities.read_stick(x_axis);
        wait_for_press(facilities, state);
        state.right_x = facilities.read_stick(x_axis);
        state.bottom_y = facilities.read_stick(y_axis);

        if (state.left_x < state.right_x && state.top_y < state.bottom_y) {
            print_empty_lines(facilities, 4);
            print_line(facilities, calibration_done);
            // The button that confirmed the lower right position must not also confirm
            // this line.
            wait_for_release(facilities, state);
            wait_for_press(facilities, state);
            wait_for_release(facilities, state);
            return;
        }

        facilities.beep();
        facilities.clear_screen();
        facilities.set_colour(white);
        print_line(facilities, error_title);
        print_empty_lines(facilities, 1);
        facilities.set_colour(light_grey);
        print_line(facilities, error_advice);
    }
}

void draw_figure(Facilities& facilities, const ProgramState& state) {
    facilities.print_text(facilities.char_text(state.figure));
}

// Erases the figure's cell with a blank in the current colour and draws the figure one
// cell further. Each drawing follows a `locate` and none ends the line, so a move never
// scrolls, not even into the bottom right cell.
void move_figure(Facilities& facilities, ProgramState& state, Direction direction) {
    facilities.locate(state.row, state.column);
    facilities.print_text(" ");
    switch (direction) {
        case Direction::right:
            state.column = static_cast<std::int16_t>(state.column + 1);
            break;
        case Direction::left:
            state.column = static_cast<std::int16_t>(state.column - 1);
            break;
        case Direction::down:
            state.row = static_cast<std::int16_t>(state.row + 1);
            break;
        case Direction::up:
            state.row = static_cast<std::int16_t>(state.row - 1);
            break;
    }
    facilities.locate(state.row, state.column);
    draw_figure(facilities, state);
}

// One pass per joystick sample, without any delay, until a pass finds both buttons down.
// On each axis the first threshold that holds decides, even where its bound then skips
// the move; with a span of 10 or less both hold at once and right (down) wins.
[[noreturn]] void run_figure_loop(Facilities& facilities, ProgramState& state) {
    facilities.set_screen_mode(text_mode, colour_switch, first_page, first_page);
    facilities.set_colour(white, light_blue, brown);
    facilities.set_width(screen_width);
    facilities.clear_screen();
    for (const std::string_view line : help_lines) {
        print_line(facilities, line);
    }

    state.colour = start_colour;
    state.figure = start_figure;
    state.column = start_column;
    state.row = start_row;
    // Still in the help text's colour; `colour` applies from the first redraw on.
    facilities.locate(state.row, state.column);
    draw_figure(facilities, state);
    facilities.print_line_end();
    facilities.set_colour(state.colour);

    do {
        read_buttons(facilities, state);
        state.stick_x = facilities.read_stick(x_axis);
        state.stick_y = facilities.read_stick(y_axis);

        if (state.stick_x > state.right_x - movement_margin) {
            if (state.column != last_column) {
                move_figure(facilities, state, Direction::right);
            }
        } else if (state.stick_x < state.left_x + movement_margin) {
            if (state.column != first_column) {
                move_figure(facilities, state, Direction::left);
            }
        }

        if (state.stick_y > state.bottom_y - movement_margin) {
            if (state.row != last_row) {
                move_figure(facilities, state, Direction::down);
            }
        } else if (state.stick_y < state.top_y + movement_margin) {
            if (state.row != first_row) {
                move_figure(facilities, state, Direction::up);
            }
        }

        if (state.button_1 != 0) {
            state.colour = static_cast<std::int16_t>(state.colour + 1);
            if (state.colour > last_colour) {
                state.colour = first_colour;
            }
            facilities.set_colour(state.colour);
            facilities.locate(state.row, state.column);
            draw_figure(facilities, state);
        }

        // The line end after the new character scrolls the whole screen when it falls on
        // the last row; `row` and `column` keep their values regardless.
        if (state.button_2 != 0) {
            state.figure = static_cast<std::int16_t>(state.figure + 1);
            if (state.figure > last_figure) {
                state.figure = first_figure;
            }
            facilities.locate(state.row, state.column);
            draw_figure(facilities, state);
            facilities.print_line_end();
        }
    } while (state.button_1 == 0 || state.button_2 == 0);

    facilities.set_screen_mode(text_mode, colour_switch, first_page, first_page);
    facilities.set_colour(light_grey, black, black);
    facilities.set_width(screen_width);
    facilities.clear_screen();
    facilities.end_program();
}

}  // namespace

void run_program(Facilities& facilities, ProgramState& state) {
    // The button poll runs from here to the end.
    facilities.enable_triggers();

    // The first sample after the start is not trusted; the second one decides. A joystick
    // that reads 0 on both axes is taken as absent.
    facilities.read_stick(x_axis);
    state.stick_x = facilities.read_stick(x_axis);
    state.stick_y = facilities.read_stick(y_axis);
    state.joystick_present = (state.stick_x == 0 && state.stick_y == 0) ? 0 : 1;

    if (state.joystick_present == 0) {
        // No screen mode: the two lines appear where the program found the cursor.
        print_line(facilities, no_joystick);
        print_line(facilities, any_key);
        facilities.wait_key();
        facilities.end_program();
    }

    calibrate(facilities, state);
    run_figure_loop(facilities, state);
}

}  // namespace joydemo
