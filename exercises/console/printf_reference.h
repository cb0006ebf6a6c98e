// The two-decimal text of a double built on glibc's printf, which converts exactly and
// rounds to nearest, ties to even: an independent reference for the console's own
// printer, which shares no code with it.
#pragma once

#include <string>

namespace reference {

std::string two_decimals_by_printf(double value);

}  // namespace reference
