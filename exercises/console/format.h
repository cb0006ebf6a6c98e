// The formatted output of the exercises: one call writes one format with its values,
// as one write to the stream.
//
// Conversions: "%d" a signed integer (any integer type of up to 32 bits, printed in
// decimal with a minus sign when negative, no padding), "%s" a NUL-ended byte string as
// stored, "%.2f" a double by the two-decimal rule of two_decimals.h, "%%" a percent
// sign. Every other byte of the format is written as it stands.
//
//   console::print(out, "Summe: %d\n", sum);
#pragma once

#include <span>
#include <string_view>

#include "output.h"

namespace console {

// One value for a conversion, built implicitly from the argument types the exercises use.
class FormatArg {
    // (implementation)
};

void print_formatted(Output& out, std::string_view format, std::span<const FormatArg> args);

template <typename... Args>
void print(Output& out, std::string_view format, const Args&... args) {
    const FormatArg converted[] = {FormatArg(args)..., FormatArg()};
    print_formatted(out, format, std::span<const FormatArg>(converted, sizeof...(Args)));
}

}  // namespace console
