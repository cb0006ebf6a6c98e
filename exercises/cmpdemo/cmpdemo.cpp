// The six relational operators: two signed 32-bit numbers are read, and every relation
// between them that holds is listed under a heading, in a fixed order.
#include <cstdint>

#include "common/program_help.h"
#include "exercises/console/format.h"
#include "exercises/console/input.h"
#include "exercises/console/numbers.h"
#include "exercises/console/output.h"
#include "exercises/console/program_end.h"

int main(int argc, char** argv) {
    suite::answer_help_or_version(argc, argv, suite::help::cmpdemo);
    console::Output& out = console::Output::standard_output();
    console::Input& input = console::Input::standard();

    // A read that fails leaves its number at 0.
    std::int32_t first_number = 0;
    std::int32_t second_number = 0;

    console::print(out, "Gib die erste Zahl ein!  ");
    console::read_int32(input, first_number);
    console::print(out, "Gib die zweite Zahl ein! ");
    console::read_int32(input, second_number);

    console::print(out, "\nDie beiden Zahlen erf\x81llen folgende Bedingungen:\n");
    if (first_number == second_number) {
        console::print(out, "Zahl 1 ist gleich Zahl 2.\n");
    }
    if (first_number <= second_number) {
        console::print(out, "Zahl 1 ist kleiner oder gleich Zahl 2.\n");
    }
    if (first_number >= second_number) {
        console::print(out,
                       "Zahl 1 ist gr\x94\xE1"
                       "er oder gleich Zahl 2.\n");
    }
    if (first_number < second_number) {
        console::print(out, "Zahl 1 ist kleiner als Zahl 2.\n");
    }
    if (first_number > second_number) {
        console::print(out,
                       "Zahl 1 ist gr\x94\xE1"
                       "er als Zahl 2.\n");
    }
    if (first_number != second_number) {
        console::print(out, "Zahl 1 ist ungleich Zahl 2.\n");
    }

    return console::normal_end();
}
