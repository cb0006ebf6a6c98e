// The scan over the ready block against the same scan one byte at a time, on any bytes,
// from a file and from a terminal: every number read in turn must scan alike and leave
// the same byte pending.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "exercises/console/input.h"
#include "exercises/real_numbers/one_byte_at_a_time.h"
#include "exercises/real_numbers/real_scan.h"

namespace {

bool same(const std::optional<console::ScannedReal>& left,
          const std::optional<console::ScannedReal>& right) {
    if (!left || !right) {
        return left.has_value() == right.has_value();
    }
    return left->kind == right->kind && left->negative == right->negative &&
           left->significand == right->significand &&
           left->decimal_exponent == right->decimal_exponent;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const auto source : {console::Input::Source::file, console::Input::Source::terminal}) {
        console::Input by_block(bytes, source);
        console::Input by_byte(bytes, source);
        console::OneByteAtATime one_at_a_time(by_byte);
        while (by_byte.peek() != console::Input::end) {
            if (!same(console::scan_real(by_block), console::scan_real(one_at_a_time)) ||
                by_block.peek() != by_byte.peek()) {
                std::abort();
            }
            // Past a byte that no number can start with.
            by_block.advance();
            by_byte.advance();
        }
        if (by_block.peek() != console::Input::end) {
            std::abort();
        }
    }
    return 0;
}
