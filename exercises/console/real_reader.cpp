/*
 * Scans a number, then converts it; when the scan fails, `number` is left untouched.
 */
#include "real_reader.h"

#include "real_scan.h"
#include "real_value.h"

namespace console {

bool read_real(Input& input, float& number) {
    const auto scanned = scan_real(input);
    if (!scanned) {
        return false;
    }
    number = real_value(*scanned);
    return true;
}

}  // namespace console
