// Post-decrement and pre-decrement side by side: both start from the same values, so
// the only difference in the results is the value that b receives.
#include <cstdint>

#include "common/program_help.h"
#include "exercises/console/format.h"
#include "exercises/console/output.h"
#include "exercises/console/program_end.h"

int main(int argc, char** argv) {
    suite::answer_help_or_version(argc, argv, suite::help::decdemo);
    console::Output& out = console::Output::standard_output();

    std::int8_t a = 5;
    std::int8_t b = 0;
    b = a--;
    console::print(out, "b=a-- ergibt:\na=%d\nb=%d\n\n", a, b);

    // The first demonstration's start values again, b's included, though it is assigned
    // at once.
    a = 5;
    b = 0;  // NOLINT(clang-analyzer-deadcode.DeadStores)
    b = --a;
    console::print(out, "b=--a ergibt:\na=%d\nb=%d\n", a, b);

    return console::normal_end();
}
