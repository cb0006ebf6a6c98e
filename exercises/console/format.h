// The formatted output of the exercises: one call writes one format with its values,
// as one write to the stream.
//
// Conversions: "%d" a signed integer (any integer type of up to 32 bits, printed in
// decimal with a minus sign when negative, no padding), "%u" an unsigned integer (up to
// 32 bits, or an Unsigned128), "%s" a NUL-ended byte string as stored, "%.2f" a double by
// the two-decimal rule of two_decimals.h, "%%" a percent sign. Every other byte of the
// format is written as it stands, and so is a conversion without a fitting value.
//
//   console::print(out, "Summe: %d\n", sum);
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "exercises/console/output.h"
#include "exercises/console/two_decimals.h"
#include "exercises/console/unsigned128.h"

namespace console {

// The integer types "%d" and "%u" take: up to 32 bits, as the exercises print.
template <typename Integer>
concept NarrowSigned = std::signed_integral<Integer> && sizeof(Integer) <= 4;
template <typename Integer>
concept NarrowUnsigned = std::unsigned_integral<Integer> && sizeof(Integer) <= 4 &&
                         !std::same_as<Integer, bool>;

// One value for a conversion, built implicitly from the argument types the exercises use
// (the constructors are implicit on purpose: `print` converts each of its arguments).
class FormatArg {
  public:
    enum class Kind { none, signed_integer, unsigned_integer, text, real };

    constexpr FormatArg() = default;

    template <NarrowSigned Integer>
    constexpr FormatArg(Integer value)  // NOLINT(google-explicit-constructor)
        : kind_(Kind::signed_integer), signed_(value) {}

    template <NarrowUnsigned Integer>
    constexpr FormatArg(Integer value)  // NOLINT(google-explicit-constructor)
        : kind_(Kind::unsigned_integer), unsigned_(value) {}

    constexpr FormatArg(Unsigned128 value)  // NOLINT(google-explicit-constructor)
        : kind_(Kind::unsigned_integer), unsigned_(value) {}

    constexpr FormatArg(const char* text)  // NOLINT(google-explicit-constructor)
        : kind_(Kind::text), text_(text) {}

    // The printer is taken here rather than in print_formatted, so that only a program
    // that prints reals links it.
    constexpr FormatArg(double value)  // NOLINT(google-explicit-constructor)
        : kind_(Kind::real), real_(value), real_printer_(&format_two_decimals) {}

    Kind kind() const { return kind_; }
    std::int64_t signed_value() const { return signed_; }
    Unsigned128 unsigned_value() const { return unsigned_; }
    const char* text() const { return text_; }
    double real() const { return real_; }
    // The text of `real()` by the two-decimal rule, into `out`; its length.
    std::size_t print_real(std::array<char, two_decimals_capacity>& out) const {
        return real_printer_ == nullptr ? 0 : real_printer_(real_, out);
    }

  private:
    Kind kind_ = Kind::none;
    std::int64_t signed_ = 0;
    Unsigned128 unsigned_ = 0;
    const char* text_ = nullptr;
    double real_ = 0.0;
    std::size_t (*real_printer_)(double, std::array<char, two_decimals_capacity>&) = nullptr;
};

void print_formatted(Output& out, std::string_view format, std::span<const FormatArg> args);

template <typename... Args>
void print(Output& out, std::string_view format, const Args&... args) {
    const FormatArg converted[] = {FormatArg(args)..., FormatArg()};
    print_formatted(out, format, std::span<const FormatArg>(converted, sizeof...(Args)));
}

}  // namespace console
