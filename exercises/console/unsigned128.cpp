#include "exercises/console/unsigned128.h"

namespace console {

std::size_t format_decimal(Unsigned128 value, std::array<char, unsigned128_digits_capacity>& out) {
    // The digits come lowest first; they are gathered from the end of the buffer.
    std::size_t start = out.size();
    do {
        out[--start] = static_cast<char>('0' + static_cast<int>(value % 10));
        value /= 10;
    } while (value != 0);
    const std::size_t length = out.size() - start;
    for (std::size_t i = 0; i < length; ++i) {
        out[i] = out[start + i];
    }
    return length;
}

}  // namespace console
