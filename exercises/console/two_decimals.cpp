// Placeholder until the exact printer lands: glibc's own rounding, without the
// 18-significant-digit rule or the wide layouts.
#include "two_decimals.h"

#include <cstdio>

namespace console {

std::size_t format_two_decimals(double value, std::array<char, two_decimals_capacity>& out) {
    const int length = std::snprintf(out.data(), out.size(), "%.2f", value);
    return length < 0 ? 0 : static_cast<std::size_t>(length);
}

}  // namespace console
