// Calls of console::print that must not compile, one per value of MISMATCH; with
// MISMATCH 0 the file holds only calls that must.
#include <cstdint>

#include "exercises/console/format.h"

void prints(console::Output& out) {
    const std::int16_t sum = 20;
    const char name[] = "Hans";
    console::print(out, "Summe: %d\n", sum);
    console::print(out, "Du hei\xE1t also %s!\n", name);
#if MISMATCH == 1
    console::print(out, "Summe: %s\n", sum);  // a number for a text
#elif MISMATCH == 2
    console::print(out, "Summe: %d, %d\n", sum);  // a value too few
#elif MISMATCH == 3
    console::print(out, "Summe\n", sum);  // a value too many
#elif MISMATCH == 4
    console::print(out, "%u\n", sum);  // a signed number for "%u"
#endif
}
