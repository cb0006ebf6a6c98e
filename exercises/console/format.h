// The formatted output of the exercises: one call writes one format with its values,
// as one write to the stream.
//
// Conversions: "%d" a signed integer (any integer type of up to 32 bits, printed in
// decimal with a minus sign when negative, no padding), "%u" an unsigned integer (up to
// 32 bits, or an Unsigned128), "%s" a NUL-ended byte string as stored, "%.2f" a double by
// the two-decimal rule of two_decimals.h, "%%" a percent sign. Every other byte of the
// format is written as it stands.
//
//   console::print(out, "Summe: %d\n", sum);
//
// `print` checks its format while compiling: a "%" that starts no known conversion, a
// conversion whose value has another type, and a value left without a conversion do not
// compile. `print_formatted`, which takes its values at run time, writes such a
// conversion as it stands instead.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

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

    constexpr Kind kind() const { return kind_; }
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

namespace format_rules {

// The length of the conversion that starts right after a "%", or 0 for none known.
constexpr std::size_t conversion_length(std::string_view rest) {
    for (const std::string_view known : {"d", "u", "s", ".2f"}) {
        if (rest.starts_with(known)) {
            return known.size();
        }
    }
    return 0;
}

// Whether a value of the kind `kind` is what `conversion` prints.
constexpr bool fits(std::string_view conversion, FormatArg::Kind kind) {
    using Kind = FormatArg::Kind;
    return (conversion == "d" && kind == Kind::signed_integer) ||
           (conversion == "u" && kind == Kind::unsigned_integer) ||
           (conversion == "s" && kind == Kind::text) || (conversion == ".2f" && kind == Kind::real);
}

// The kind of value an argument of type `Argument` becomes: found through FormatArg's own
// constructors, so that the check and the conversion can never disagree.
template <typename Argument>
consteval FormatArg::Kind kind_of() {
    const std::remove_cvref_t<Argument> value{};
    return FormatArg(value).kind();
}

// Whether every conversion of `format` has a value that fits it, in order, and every
// value a conversion.
template <typename... Args>
consteval bool matches(std::string_view format) {
    const FormatArg::Kind kinds[] = {kind_of<Args>()..., FormatArg::Kind::none};
    std::size_t next_arg = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            continue;
        }
        const std::string_view rest = format.substr(i + 1);
        if (rest.starts_with('%')) {
            ++i;
            continue;
        }
        const std::size_t length = conversion_length(rest);
        if (length == 0 || next_arg == sizeof...(Args) ||
            !fits(rest.substr(0, length), kinds[next_arg])) {
            return false;
        }
        ++next_arg;
        i += length;
    }
    return next_arg == sizeof...(Args);
}

// Not constexpr on purpose: reaching it while compiling is what makes a wrong format fail
// there, with this name in the compiler's message.
void format_does_not_match_its_arguments();

}  // namespace format_rules

// A format that has been checked against the types of the values printed with it. Built
// implicitly from a string literal, and only at compile time.
template <typename... Args>
class FormatString {
  public:
    template <typename Text>
    requires std::convertible_to<const Text&, std::string_view>
    consteval FormatString(const Text& text)  // NOLINT(google-explicit-constructor)
        : text_(text) {
        if (!format_rules::matches<Args...>(text_)) {
            format_rules::format_does_not_match_its_arguments();
        }
    }

    constexpr std::string_view text() const { return text_; }

  private:
    std::string_view text_;
};

template <typename... Args>
void print(Output& out, FormatString<std::type_identity_t<Args>...> format, const Args&... args) {
    const FormatArg converted[] = {FormatArg(args)..., FormatArg()};
    print_formatted(out, format.text(), std::span<const FormatArg>(converted, sizeof...(Args)));
}

}  // namespace console
