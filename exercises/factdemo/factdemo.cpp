// A counting loop: a number from 2 to 30 is read, and the factorial of it is computed
// exactly and printed; any other number is refused with a rebuke.
#include <cstdint>

#include "common/program_help.h"
#include "exercises/console/format.h"
#include "exercises/console/input.h"
#include "exercises/console/numbers.h"
#include "exercises/console/output.h"
#include "exercises/console/program_end.h"
#include "exercises/console/unsigned128.h"

int main(int argc, char** argv) {
    suite::answer_help_or_version(argc, argv, suite::help::factdemo);
    console::Output& out = console::Output::standard_output();
    console::Input& input = console::Input::standard();

    console::Unsigned128 factorial = 1;
    // A read that fails leaves the number at 0, which the range test refuses.
    std::int32_t number = 0;

    console::print(out, "Bitte 'ne Zahl zwischen 2 und 30 eingeben: ");
    console::read_whole_number(input, number);

    if (number < 2 || number > 30) {
        console::print(out, "\nZwischen 2 und 30 habe ich gesagt. \x99rks.\n");
        return console::normal_end();
    }
    // From 2 to 30, the number fits the 8 bits of the factor.
    const auto last_factor = static_cast<std::uint8_t>(number);
    for (std::uint8_t factor = 2; factor <= last_factor; ++factor) {
        factorial *= factor;
    }
    console::print(out, "\nFakult\x84t ist: %u\n", factorial);

    return console::normal_end();
}
