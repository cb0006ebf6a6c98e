#include "exercises/console/format.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace console {
namespace {

// Gathers the text of one formatted output, so that it reaches the stream as one write.
// Only a text longer than the buffer, which no exercise prints, is written in parts.
class Composer {
  public:
    explicit Composer(Output& out) : out_(out) {}

    void put(char character) {
        if (length_ == text_.size()) {
            send();
        }
        text_[length_++] = character;
    }

    void put(std::string_view text) {
        for (const char character : text) {
            put(character);
        }
    }

    void send() {
        out_.write(std::string_view(text_.data(), length_));
        length_ = 0;
    }

  private:
    Output& out_;
    std::array<char, Output::block_size> text_{};
    std::size_t length_ = 0;
};

void put_unsigned(Composer& composer, Unsigned128 value) {
    // The standard conversion covers every value of 64 bits; only factorials beyond 20!
    // need the 128-bit digits.
    if (value <= std::numeric_limits<std::uint64_t>::max()) {
        std::array<char, std::numeric_limits<std::uint64_t>::digits10 + 1> digits{};
        const auto converted = std::to_chars(digits.data(), digits.data() + digits.size(),
                                             static_cast<std::uint64_t>(value));
        composer.put(std::string_view(digits.data(), converted.ptr));
        return;
    }
    std::array<char, unsigned128_digits_capacity> digits{};
    composer.put(std::string_view(digits.data(), format_decimal(value, digits)));
}

void put_signed(Composer& composer, std::int64_t value) {
    // A minus sign and up to 19 digits.
    std::array<char, std::numeric_limits<std::int64_t>::digits10 + 2> text{};
    const auto converted = std::to_chars(text.data(), text.data() + text.size(), value);
    composer.put(std::string_view(text.data(), converted.ptr));
}

void put_text(Composer& composer, const char* text) {
    for (; *text != '\0'; ++text) {
        composer.put(*text);
    }
}

void put_two_decimals(Composer& composer, const FormatArg& arg) {
    std::array<char, two_decimals_capacity> text{};
    composer.put(std::string_view(text.data(), arg.print_real(text)));
}

// Writes the value for one conversion; false when the value does not fit it.
bool put_conversion(Composer& composer, std::string_view conversion, const FormatArg& arg) {
    if (!format_rules::fits(conversion, arg.kind())) {
        return false;
    }
    switch (arg.kind()) {
        case FormatArg::Kind::signed_integer:
            put_signed(composer, arg.signed_value());
            break;
        case FormatArg::Kind::unsigned_integer:
            put_unsigned(composer, arg.unsigned_value());
            break;
        case FormatArg::Kind::text:
            if (arg.text() == nullptr) {
                return false;
            }
            put_text(composer, arg.text());
            break;
        case FormatArg::Kind::real:
            put_two_decimals(composer, arg);
            break;
        case FormatArg::Kind::none:
            return false;
    }
    return true;
}

}  // namespace

void print_formatted(Output& out, std::string_view format, std::span<const FormatArg> args) {
    Composer composer(out);
    std::size_t next_arg = 0;
    std::size_t i = 0;
    while (i < format.size()) {
        const char character = format[i++];
        if (character != '%') {
            composer.put(character);
            continue;
        }
        const std::string_view rest(format.data() + i, format.size() - i);
        if (rest.starts_with('%')) {
            composer.put('%');
            ++i;
            continue;
        }
        const std::size_t length = format_rules::conversion_length(rest);
        if (length == 0 || next_arg == args.size()) {
            composer.put('%');
            continue;
        }
        // Each conversion uses up one value, as in printf, even one that does not fit.
        const std::string_view conversion = rest.substr(0, length);
        if (!put_conversion(composer, conversion, args[next_arg])) {
            composer.put('%');
            composer.put(conversion);
        }
        ++next_arg;
        i += length;
    }
    composer.send();
}

}  // namespace console
