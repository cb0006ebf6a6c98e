// joydemo_screens DIR: runs joydemo's program logic in memory over the fake devices, as
// its tests do, and writes the screens the README shows into DIR as screen files: the
// calibration screen with every prompt answered up to the confirmation
// (calibration.screen), and the help screen with the figure where it starts
// (help_screen.screen).
#include <exception>
#include <fstream>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>

#include "common/cp437.h"
#include "joydemo/facilities/text_screen.h"
#include "joydemo/testing/fake_machine.h"
#include "joydemo/testing/joystick_scripts.h"
#include "tools/pictures/screen_file.h"

namespace {

using joydemo::TextScreen;
using joydemo::testing::FakeMachine;

// The usual calibration of the program's tests.
constexpr joydemo::testing::StickPoint upper_left{20, 20};
constexpr joydemo::testing::StickPoint lower_right{230, 230};

pictures::ScreenFile screen_file_of(const TextScreen& screen) {
    pictures::ScreenFile file(TextScreen::columns, TextScreen::rows);
    for (int row = 1; row <= TextScreen::rows; ++row) {
        for (int column = 1; column <= TextScreen::columns; ++column) {
            const joydemo::Cell& cell = screen.cell(row, column);
            file.cell(row, column) = {cp437::glyph(cell.character), cell.colour};
        }
    }
    return file;
}

bool row_starts_with(const TextScreen& screen, int row, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (screen.cell(row, static_cast<int>(i) + 1).character !=
            static_cast<std::uint8_t>(text[i])) {
            return false;
        }
    }
    return true;
}

// Runs the program until the joystick's script ends, which must be where `scripted` left
// it: still running, waiting on the stick.
TextScreen screen_after(const std::function<void(FakeMachine&)>& scripted) {
    FakeMachine machine;
    scripted(machine);
    if (machine.run() != joydemo::testing::still_running_when_the_script_ended) {
        throw std::runtime_error("joydemo did not wait where the script ended");
    }
    return machine.screen();
}

void write_screen(const std::string& path, const TextScreen& screen) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    screen_file_of(screen).write(out);
    out.close();
    if (!out) {
        throw std::runtime_error(path + ": cannot be written");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: joydemo_screens DIR\n";
        return 2;
    }
    const std::string directory = argv[1];
    try {
        // Both corners confirmed, the program waits for the press that ends the
        // calibration.
        const TextScreen calibration = screen_after([](FakeMachine& machine) {
            using joydemo::testing::centre;
            machine.joystick.hold(joydemo::testing::stick_at(centre.x, centre.y),
                                  joydemo::testing::ticks(3));
            joydemo::testing::script_press_and_release(machine.joystick, upper_left);
            joydemo::testing::script_press_and_release(machine.joystick, lower_right);
            machine.joystick.hold(joydemo::testing::stick_at(centre.x, centre.y),
                                  joydemo::testing::ticks(3));
        });
        if (!row_starts_with(calibration, 17, "Kalibrierung beendet.")) {
            throw std::runtime_error("the calibration did not reach its confirmation");
        }
        write_screen(directory + "/calibration.screen", calibration);

        // The stick at rest after a good calibration: the figure stands where it starts.
        const TextScreen help = screen_after([](FakeMachine& machine) {
            joydemo::testing::script_calibration(machine.joystick, upper_left, lower_right);
            const auto at_rest = joydemo::testing::stick_at(128, 128);
            machine.joystick.hold_until(at_rest, [&machine] {
                return row_starts_with(machine.screen(), 1, "Joystickschalter");
            });
            machine.joystick.hold(at_rest, joydemo::testing::passes(3));
        });
        if (help.cell(10, 20).character != '@') {
            throw std::runtime_error("the figure does not stand at row 10, column 20");
        }
        write_screen(directory + "/help_screen.screen", help);
    } catch (const std::exception& error) {
        std::cerr << "joydemo_screens: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
