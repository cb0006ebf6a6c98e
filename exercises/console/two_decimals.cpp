// The digits are computed here, in integer arithmetic, from the value's significand and
// binary exponent; no floating-point conversion of a library is involved (integers become
// digits through std::to_chars), so the tests can hold the result against glibc's printf
// as an independent reference.
#include "exercises/console/two_decimals.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace console {
namespace {

constexpr int significant_digits = 18;
constexpr int fixed_layout_max_digits = 38;
constexpr int one_decimal_digits = 39;
constexpr int no_point_digits = 40;
constexpr int exponential_digits = 40;  // the first digit and 39 after the point

// Every finite double below 2^1024 has at most 309 integer digits; one more for a carry.
constexpr std::size_t integer_digits_capacity = 310;

class TextBuilder {
  public:
    explicit TextBuilder(std::array<char, two_decimals_capacity>& out) : out_(out) {}

    void put(char character) { out_[length_++] = character; }
    void put(std::string_view text) {
        for (const char character : text) {
            put(character);
        }
    }
    std::size_t length() const { return length_; }

  private:
    std::array<char, two_decimals_capacity>& out_;
    std::size_t length_ = 0;
};

// The integer digits of a magnitude, most significant first, without leading zeros
// ("0" for zero).
struct IntegerDigits {
    std::array<char, integer_digits_capacity> digits{};
    int count = 0;
};

void set_from_unsigned(IntegerDigits& out, std::uint64_t value) {
    char* const first = out.digits.data();
    out.count =
        static_cast<int>(std::to_chars(first, first + out.digits.size(), value).ptr - first);
}

// `value` as exactly as many digits as `power` (a power of ten up to 10^9) has zeros,
// with leading zeros, at `out`; `value` is below `power`. Adding the power gives a 1
// before the digits, which is dropped.
void put_fixed_width(char* out, std::uint32_t value, std::uint32_t power) {
    std::array<char, 10> digits{};  // 10^9 and up to 10^9 - 1 more
    const char* const end =
        std::to_chars(digits.data(), digits.data() + digits.size(), value + power).ptr;
    for (const char* digit = digits.data() + 1; digit != end; ++digit) {
        *out++ = *digit;
    }
}

// significand * 2^exponent for an exponent from 0 to 971, exactly: the product is put
// into 32-bit limbs and taken apart nine decimal digits at a time.
void set_from_shifted(IntegerDigits& out, std::uint64_t significand, int exponent) {
    constexpr std::size_t limb_count = 34;  // 1024 bits and a spare
    constexpr std::uint32_t chunk = 1'000'000'000;
    constexpr int chunk_digits = 9;
    std::array<std::uint32_t, limb_count> limbs{};
    const auto first_limb = static_cast<std::size_t>(exponent / 32);
    const int bit_offset = exponent % 32;
    // The significand (53 bits) shifted by up to 31 bits spans at most three limbs.
    const std::uint64_t low = significand << bit_offset;
    const std::uint64_t high = bit_offset == 0 ? 0 : significand >> (64 - bit_offset);
    limbs[first_limb] = static_cast<std::uint32_t>(low);
    limbs[first_limb + 1] = static_cast<std::uint32_t>(low >> 32);
    limbs[first_limb + 2] = static_cast<std::uint32_t>(high);

    std::array<std::uint32_t, integer_digits_capacity / chunk_digits + 1> chunks{};
    std::size_t chunk_count = 0;
    std::size_t top = first_limb + 3;
    while (top > 0 && limbs[top - 1] == 0) {
        --top;
    }
    while (top > 0) {
        std::uint64_t remainder = 0;
        for (std::size_t i = top; i-- > 0;) {
            const std::uint64_t current = (remainder << 32) | limbs[i];
            limbs[i] = static_cast<std::uint32_t>(current / chunk);
            remainder = current % chunk;
        }
        chunks[chunk_count++] = static_cast<std::uint32_t>(remainder);
        while (top > 0 && limbs[top - 1] == 0) {
            --top;
        }
    }

    set_from_unsigned(out, chunks[chunk_count - 1]);
    for (std::size_t i = chunk_count - 1; i-- > 0;) {
        put_fixed_width(out.digits.data() + out.count, chunks[i], chunk);
        out.count += chunk_digits;
    }
}

// Rounds an integer to 18 significant digits, ties to even, and writes zeros after them.
// The digits are exact, so the tie is a true one.
void round_to_significant(IntegerDigits& number) {
    if (number.count <= significant_digits) {
        return;
    }
    auto& digits = number.digits;
    const char first_dropped = digits[significant_digits];
    bool beyond_half = false;
    for (int i = significant_digits + 1; i < number.count; ++i) {
        beyond_half = beyond_half || digits[static_cast<std::size_t>(i)] != '0';
    }
    const bool last_kept_odd = (digits[significant_digits - 1] - '0') % 2 == 1;
    const bool round_up =
        first_dropped > '5' || (first_dropped == '5' && (beyond_half || last_kept_odd));
    for (int i = significant_digits; i < number.count; ++i) {
        digits[static_cast<std::size_t>(i)] = '0';
    }
    if (!round_up) {
        return;
    }
    int position = significant_digits - 1;
    while (position >= 0 && digits[static_cast<std::size_t>(position)] == '9') {
        digits[static_cast<std::size_t>(position--)] = '0';
    }
    if (position >= 0) {
        ++digits[static_cast<std::size_t>(position)];
        return;
    }
    // All nines carried over: one digit more, a 1 followed by zeros.
    digits[0] = '1';
    digits[static_cast<std::size_t>(number.count++)] = '0';
}

// Without substr, whose range check would draw in the C++ library for its exception.
void put_laid_out(TextBuilder& text, const IntegerDigits& integer, std::string_view decimals) {
    const std::string_view digits(integer.digits.data(), static_cast<std::size_t>(integer.count));
    if (integer.count <= fixed_layout_max_digits) {
        text.put(digits);
        text.put('.');
        text.put(decimals);
    } else if (integer.count == one_decimal_digits) {
        text.put(digits);
        text.put('.');
        text.put(decimals.front());
    } else if (integer.count == no_point_digits) {
        text.put(digits);
    } else {
        text.put(digits[0]);
        text.put('.');
        // Past the first digit: 39 of the at least 41 digits here.
        text.put(std::string_view(digits.data() + 1, exponential_digits - 1));
        text.put("e+");
        IntegerDigits exponent;
        set_from_unsigned(exponent, static_cast<std::uint64_t>(integer.count - 1));
        text.put(
            std::string_view(exponent.digits.data(), static_cast<std::size_t>(exponent.count)));
    }
}

// A magnitude below 2^53 with a fractional part: significand / 2^shift rounded to
// hundredths, ties to even. Its integer part has at most 16 digits, so two decimals are
// always within 18 significant digits.
void put_hundredths(TextBuilder& text, std::uint64_t significand, int shift) {
    const std::uint64_t scaled = significand * 100;  // below 2^60
    std::uint64_t hundredths = 0;
    // From a shift of 61 on, `scaled` is below half a unit: the value rounds to zero.
    if (shift <= 60) {
        const std::uint64_t unit = std::uint64_t{1} << shift;
        const std::uint64_t remainder = scaled & (unit - 1);
        const std::uint64_t half = unit >> 1;
        hundredths = scaled >> shift;
        if (remainder > half || (remainder == half && hundredths % 2 == 1)) {
            ++hundredths;
        }
    }
    // The digits of the hundredths at once: the last two are the decimals. Below 1, a
    // hundred more gives the three digits "1dd", whose 1 becomes the integer part 0.
    constexpr std::uint64_t one = 100;
    const bool below_one = hundredths < one;
    IntegerDigits integer;
    set_from_unsigned(integer, below_one ? hundredths + one : hundredths);
    if (below_one) {
        integer.digits[0] = '0';
    }
    integer.count -= 2;
    const std::array<char, 2> decimals = {
        integer.digits[static_cast<std::size_t>(integer.count)],
        integer.digits[static_cast<std::size_t>(integer.count + 1)]};
    put_laid_out(text, integer, std::string_view(decimals.data(), decimals.size()));
}

}  // namespace

std::size_t format_two_decimals(double value, std::array<char, two_decimals_capacity>& out) {
    TextBuilder text(out);
    const bool negative = std::signbit(value);
    if (std::isinf(value)) {
        text.put(negative ? "-INF" : "+INF");
        return text.length();
    }
    if (std::isnan(value)) {
        text.put(negative ? "-NAN" : "+NAN");
        return text.length();
    }
    if (negative) {
        text.put('-');
    }

    constexpr int fraction_bits = 52;
    constexpr int exponent_bias = 1075;  // 1023 plus the 52 fraction bits
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const auto biased_exponent = static_cast<int>((bits >> fraction_bits) & 0x7FF);
    std::uint64_t significand = bits & ((std::uint64_t{1} << fraction_bits) - 1);
    int exponent = 1 - exponent_bias;  // subnormals and zero
    if (biased_exponent != 0) {
        significand |= std::uint64_t{1} << fraction_bits;
        exponent = biased_exponent - exponent_bias;
    }

    if (exponent < 0) {
        put_hundredths(text, significand, -exponent);
        return text.length();
    }
    // A whole number of at least 2^52.
    IntegerDigits integer;
    if (exponent <= 11) {
        set_from_unsigned(integer, significand << exponent);
    } else {
        set_from_shifted(integer, significand, exponent);
    }
    round_to_significant(integer);
    put_laid_out(text, integer, "00");
    return text.length();
}

}  // namespace console
