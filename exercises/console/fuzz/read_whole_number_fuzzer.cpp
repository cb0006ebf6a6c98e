// read_whole_number over any bytes: no crash or undefined behaviour, a read that fails
// keeps the number, and a successful read takes every digit.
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
        if (console::read_whole_number(input, number)) {
            const int next = input.peek();
            if (next >= '0' && next <= '9') {
                std::abort();
            }
            continue;
        }
        if (number != untouched) {
            std::abort();
        }
        if (input.peek() == console::Input::end) {
            break;
        }
        input.advance();
    }
    return 0;
}
