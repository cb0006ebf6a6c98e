// Two integer variables with fixed values, one addition, and one formatted output that
// prints all three values on three lines.
#include <cstdint>

#include "common/program_help.h"
#include "exercises/console/format.h"
#include "exercises/console/output.h"
#include "exercises/console/program_end.h"

int main(int argc, char** argv) {
    suite::answer_help_or_version(argc, argv, suite::help::sumdemo);
    const std::int16_t first_summand = -20;
    const std::int16_t second_summand = 40;
    // 16-bit arithmetic: the sum is taken back to the width of its summands.
    const auto sum = static_cast<std::int16_t>(first_summand + second_summand);

    console::Output& out = console::Output::standard_output();
    console::print(out, "Erster Summand: %d\nZweiter Summand: %d\nSumme: %d\n", first_summand,
                   second_summand, sum);
    return console::normal_end();
}
