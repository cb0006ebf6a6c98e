// What a program of the suite says when its output could not be written: a lost output
// must not pass for success. Constants only, so that the exercises, which link nothing
// but the C library, take them as they are.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace suite {

// The sentence, in code page 437 as the programs' texts are.
inline constexpr std::string_view lost_output_sentence =
    "Die Ausgabe lie\xE1 sich nicht schreiben.";

namespace detail {

inline constexpr std::string_view lost_output_prefix = "Fehler: ";

inline constexpr auto lost_output_line_bytes = [] {
    std::array<char, lost_output_prefix.size() + lost_output_sentence.size() + 1> line{};
    std::size_t at = 0;
    for (const std::string_view part : {lost_output_prefix, lost_output_sentence}) {
        for (const char c : part) {
            line[at++] = c;
        }
    }
    line[at] = '\n';
    return line;
}();

}  // namespace detail

// The line on standard error with which an exercise ends, and joydemo likewise; each
// stream brings it into its own form (CR LF, UTF-8 at a UTF-8 terminal).
inline constexpr std::string_view lost_output_line{detail::lost_output_line_bytes.data(),
                                                   detail::lost_output_line_bytes.size()};
inline constexpr int lost_output_status = 1;

}  // namespace suite
