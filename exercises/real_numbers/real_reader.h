// Reading a real number from the console's standard input, as arithdemo reads its two
// numbers: the grammar of real_scan.h, the value by the two-step rule of real_value.h.
#pragma once

#include "exercises/console/input.h"

namespace console {

// True and `number` set when a number was read; false, with `number` untouched, when
// none could be (see real_scan.h for what is then pending and what is gone).
bool read_real(Input& input, float& number);

}  // namespace console
