// Reading and printing real numbers on any bytes: two reads in a row as arithdemo makes
// them, the four operations on what was read, and every value printed; the printed text
// of the input's first eight bytes taken as a double is held against glibc's printf.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "exercises/console/input.h"
#include "exercises/console/printf_reference.h"
#include "exercises/console/two_decimals.h"
#include "exercises/real_numbers/float_arithmetic.h"
#include "exercises/real_numbers/real_reader.h"

namespace {

std::string two_decimals(double value) {
    std::array<char, console::two_decimals_capacity> text{};
    const std::size_t length = console::format_two_decimals(value, text);
    if (length > text.size()) {
        std::abort();
    }
    return std::string(text.data(), length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    console::set_extended_environment();
    console::Input input(std::string_view(reinterpret_cast<const char*>(data), size));
    float first = 0.0f;
    float second = 0.0f;
    console::read_real(input, first);
    console::read_real(input, second);
    for (const auto operation :
         {console::FloatOperation::add, console::FloatOperation::subtract,
          console::FloatOperation::multiply, console::FloatOperation::divide}) {
        two_decimals(console::compute_extended(operation, first, second).value);
    }

    if (size >= sizeof(double)) {
        double value = 0.0;
        std::memcpy(&value, data, sizeof value);
        if (two_decimals(value) != reference::two_decimals_by_printf(value)) {
            std::abort();
        }
    }
    return 0;
}
