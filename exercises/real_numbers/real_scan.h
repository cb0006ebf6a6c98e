// The grammar of a real number, apart from its value: white space, an optional sign,
// then a decimal number or, only directly after a sign, "INF" or "NAN" in capitals.
//
// A decimal number is digits with at most one "." and at least one digit, then perhaps
// an exponent: "E" or "e", an optional sign, digits. The "E" and its sign are taken even
// when no digit follows (the exponent is then 0). Scanning stops before the first byte
// that cannot continue and leaves it pending. When no number can be read the scan fails;
// the byte at which it failed stays pending, and bytes already taken (a sign, a lone
// point, the first letters of a broken-off word) are gone.
//
// Only the first 18 significant digits are kept; later ones only move the decimal point.
// However long the input, the scan runs in one pass and fixed memory: the counts that
// grow with it are held at `decimal_exponent_limit` instead of overflowing.
//
// The byte source is anything with `int peek()` (a byte, or a negative value at the end)
// and `void advance()`: the console's Input, or a plain text in tests and benchmarks.
// A source that also shows its ready bytes as a block (`ready()` and `advance_by(n)`, as
// the console's Input does) is walked with a local pointer: the position stays in a
// register for the whole scan instead of going through the source on every byte, and a
// run of digits is taken sixteen bytes at a time.
#pragma once

#include <algorithm>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include <emmintrin.h>

#include "exercises/console/input.h"

namespace console {

inline constexpr int real_significant_digits = 18;
// Far beyond every exponent that still changes the value, and far from overflow when
// the counted and the written exponent are added.
inline constexpr std::int64_t decimal_exponent_limit = 1'000'000'000'000'000'000;

struct ScannedReal {
    enum class Kind { number, infinity, nan };

    Kind kind = Kind::number;
    bool negative = false;
    // A number is `significand` * 10^`decimal_exponent`, the significand being its first
    // significant digits (at most 18 of them, so below 10^18).
    std::uint64_t significand = 0;
    std::int64_t decimal_exponent = 0;
};

namespace real_scan_detail {

constexpr bool is_digit(int byte) {
    return byte >= '0' && byte <= '9';
}

constexpr std::int64_t saturating_add(std::int64_t value, std::int64_t step) {
    const std::int64_t sum = value + step;  // both held within +-2 * limit: no overflow
    if (sum > decimal_exponent_limit) {
        return decimal_exponent_limit;
    }
    if (sum < -decimal_exponent_limit) {
        return -decimal_exponent_limit;
    }
    return sum;
}

template <typename Source>
concept BlockByteSource = requires(Source& source, std::size_t count) {
    { source.ready() } -> std::convertible_to<std::span<const std::uint8_t>>;
    source.advance_by(count);
};

// A block source's ready bytes under a local pointer. What the scan took is handed back
// to the source before the next block is waited for, and by `hand_back` at the end.
// (No destructor does it: one would need unwinding code, and with it the C++ library,
// in every exercise that reads a real number.)
template <BlockByteSource Source>
class BlockCursor {
  public:
    explicit BlockCursor(Source& source) : source_(source) { take_block(); }
    BlockCursor(const BlockCursor&) = delete;
    BlockCursor& operator=(const BlockCursor&) = delete;

    int peek() { return at_ != end_ ? *at_ : peek_next_block(); }
    void advance() { at_ += at_ != end_ ? 1 : 0; }

    // Takes the digits that follow within the ready block and tells how many: at least
    // one when a digit is pending. Sixteen bytes are tested at once, in an SSE2 register.
    std::size_t take_digits() {
        const std::uint8_t* const start = at_;
        constexpr std::ptrdiff_t lane_count = 16;
        const __m128i zeros = _mm_set1_epi8('0');
        const __m128i nines = _mm_set1_epi8(9);
        while (end_ - at_ >= lane_count) {
            // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): an unaligned load
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at_));
            // A digit less '0' is 0 to 9; every other byte wraps to 10 or more.
            const __m128i values = _mm_sub_epi8(bytes, zeros);
            const __m128i is_digit_lane = _mm_cmpeq_epi8(_mm_min_epu8(values, nines), values);
            const auto digit_lanes = static_cast<unsigned>(_mm_movemask_epi8(is_digit_lane));
            if (digit_lanes != 0xFFFF) {
                at_ += std::countr_one(digit_lanes);
                return static_cast<std::size_t>(at_ - start);
            }
            at_ += lane_count;
        }
        while (at_ != end_ && is_digit(*at_)) {
            ++at_;
        }
        return static_cast<std::size_t>(at_ - start);
    }

    void hand_back() {
        source_.advance_by(static_cast<std::size_t>(at_ - block_));
        block_ = at_;
    }

  private:
    int peek_next_block() {
        hand_back();
        const int byte = source_.peek();  // waits for the next block, or tells the end
        take_block();
        return byte;
    }
    void take_block() {
        const std::span<const std::uint8_t> ready = source_.ready();
        block_ = ready.data();
        at_ = block_;
        end_ = block_ + ready.size();
    }

    Source& source_;
    const std::uint8_t* block_ = nullptr;  // the first byte not yet handed back
    const std::uint8_t* at_ = nullptr;
    const std::uint8_t* end_ = nullptr;
};

// A plain source, byte by byte.
template <typename Source>
std::size_t take_digits(Source& source) {
    std::size_t count = 0;
    while (is_digit(source.peek())) {
        source.advance();
        ++count;
    }
    return count;
}

template <BlockByteSource Source>
std::size_t take_digits(BlockCursor<Source>& cursor) {
    return cursor.take_digits();
}

// Takes the rest of "INF" or "NAN" after its first letter; false when it breaks off.
template <typename ByteSource>
bool take_word_rest(ByteSource& source, std::string_view rest) {
    for (const char letter : rest) {
        if (source.peek() != letter) {
            return false;
        }
        source.advance();
    }
    return true;
}

// The steps of a scan, each over the scan's locals: the byte looked at (`byte`), the
// real as far as it is taken, and the digits kept so far. Always inlined into the scan,
// so that its locals stay in registers as one function's do.

// "INF" or "NAN" directly after the sign, where one of them follows; nothing where a
// number follows, false where the word breaks off.
template <typename ByteSource>
[[gnu::always_inline]] inline std::optional<bool> take_word_after_sign(ByteSource& source,
                                                                       int& byte,
                                                                       ScannedReal& real) {
    if (byte != 'I' && byte != 'N') {
        return std::nullopt;
    }
    source.advance();
    real.kind = byte == 'I' ? ScannedReal::Kind::infinity : ScannedReal::Kind::nan;
    return take_word_rest(source, byte == 'I' ? "NF" : "AN");
}

// One digit of the significand; `after_point` tells whether it stands behind the point.
template <typename ByteSource>
[[gnu::always_inline]] inline void take_digit(ByteSource& source, int& byte, ScannedReal& real,
                                              int& kept_digits, bool after_point) {
    const auto digit = static_cast<std::uint64_t>(byte - '0');
    // A leading zero is no significant digit, but behind the point it still scales.
    if (real.significand != 0 || digit != 0) {
        real.significand = real.significand * 10 + digit;
        ++kept_digits;
    }
    if (after_point) {
        real.decimal_exponent = saturating_add(real.decimal_exponent, -1);
    }
    source.advance();
    byte = source.peek();
}

// The digits beyond the kept ones, only counted: before the point each one moves it.
template <typename ByteSource>
[[gnu::always_inline]] inline std::int64_t count_dropped_digits(ByteSource& source, int& byte) {
    std::int64_t count = 0;
    while (is_digit(byte)) {
        const std::size_t run = take_digits(source);
        const auto room = static_cast<std::uint64_t>(decimal_exponent_limit - count);
        count = run >= room ? decimal_exponent_limit : count + static_cast<std::int64_t>(run);
        byte = source.peek();
    }
    return count;
}

// "E" or "e", a sign and digits: how far the exponent moves the point.
template <typename ByteSource>
[[gnu::always_inline]] inline std::int64_t take_exponent(ByteSource& source, int& byte) {
    if (byte != 'E' && byte != 'e') {
        return 0;
    }
    source.advance();
    byte = source.peek();
    bool negative = false;
    if (byte == '+' || byte == '-') {
        negative = byte == '-';
        source.advance();
        byte = source.peek();
    }
    std::int64_t exponent = 0;
    while (is_digit(byte)) {
        // Held at the limit: a thousand-digit exponent is just "very large".
        exponent = exponent > decimal_exponent_limit / 10
                       ? decimal_exponent_limit
                       : std::min(exponent * 10 + (byte - '0'), decimal_exponent_limit);
        source.advance();
        byte = source.peek();
    }
    return negative ? -exponent : exponent;
}

template <typename ByteSource>
std::optional<ScannedReal> scan_real_from(ByteSource& source) {
    while (is_white_space(source.peek())) {
        source.advance();
    }
    ScannedReal real;
    int byte = source.peek();
    // The sign, and a word after it.
    if (byte == '+' || byte == '-') {
        real.negative = byte == '-';
        source.advance();
        byte = source.peek();
        if (const std::optional<bool> word = take_word_after_sign(source, byte, real)) {
            return *word ? std::optional<ScannedReal>{real} : std::nullopt;
        }
    }
    // The significand: digits, a point and digits.
    int kept_digits = 0;
    const bool digit_first = is_digit(byte);
    while (is_digit(byte) && kept_digits < real_significant_digits) {
        take_digit(source, byte, real, kept_digits, false);
    }
    real.decimal_exponent =
        saturating_add(real.decimal_exponent, count_dropped_digits(source, byte));
    bool digit_after_point = false;
    if (byte == '.') {
        source.advance();
        byte = source.peek();
        digit_after_point = is_digit(byte);
        while (is_digit(byte) && kept_digits < real_significant_digits) {
            take_digit(source, byte, real, kept_digits, true);
        }
        count_dropped_digits(source, byte);
    }
    if (!digit_first && !digit_after_point) {
        return std::nullopt;
    }
    // The exponent.
    real.decimal_exponent = saturating_add(real.decimal_exponent, take_exponent(source, byte));
    return real;
}

}  // namespace real_scan_detail

template <typename ByteSource>
std::optional<ScannedReal> scan_real(ByteSource& source) {
    if constexpr (real_scan_detail::BlockByteSource<ByteSource>) {
        real_scan_detail::BlockCursor<ByteSource> cursor(source);
        const std::optional<ScannedReal> real = real_scan_detail::scan_real_from(cursor);
        cursor.hand_back();
        return real;
    } else {
        return real_scan_detail::scan_real_from(source);
    }
}

}  // namespace console
