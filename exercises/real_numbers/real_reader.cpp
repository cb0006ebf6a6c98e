/*
 * Scans the text first, then converts what the scan kept.
 */
#include "exercises/real_numbers/real_reader.h"

#include "exercises/real_numbers/real_scan.h"
#include "exercises/real_numbers/real_value.h"

namespace console {

bool read_real(Input& input, float& number) {
    const auto scanned = scan_real(input);
    if (!scanned) {
        return false;
    }
    // An overflowing number still counts as read: "1e39" stores an infinity.
    number = real_value(*scanned);
    return true;
}

}  // namespace console
