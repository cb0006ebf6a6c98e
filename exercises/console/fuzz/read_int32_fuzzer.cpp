// read_int32 over any bytes: no crash or undefined behaviour, a read that fails keeps
// the number, and a read that leaves a digit pending stopped at an overflow.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "exercises/console/input.h"
#include "exercises/console/numbers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    console::Input input(std::string_view(reinterpret_cast<const char*>(data), size));
    for (;;) {
        constexpr std::int32_t untouched = 12345;
        std::int32_t number = untouched;
        if (console::read_int32(input, number)) {
            const int next = input.peek();
            if (next >= '0' && next <= '9' && number != INT32_MAX && number != INT32_MIN) {
                std::abort();
            }
        } else {
            if (number != untouched) {
                std::abort();
            }
            // A failed read makes no progress past the byte it failed at; drop it to go on.
            if (input.peek() == console::Input::end) {
                break;
            }
            input.advance();
        }
    }
    return 0;
}
