// What a program of the suite says when its output could not be written: a lost output
// must not pass for success. Constants only, so that the exercises, which link nothing
// but the C library, take them as they are.
#pragma once

#include <string_view>

namespace suite {

// The line on standard error with which an exercise ends, and joydemo likewise, in code
// page 437 as the programs' texts are; each stream brings it into its own form (CR LF,
// UTF-8 at a UTF-8 terminal).
inline constexpr std::string_view lost_output_line =
    "Fehler: Die Ausgabe lie\xE1 sich nicht schreiben.\n";

// The sentence alone, for a report that names the program in front of it.
inline constexpr std::string_view lost_output_prefix = "Fehler: ";
static_assert(lost_output_line.starts_with(lost_output_prefix) && lost_output_line.ends_with('\n'));
inline constexpr std::string_view lost_output_sentence = lost_output_line.substr(
    lost_output_prefix.size(), lost_output_line.size() - lost_output_prefix.size() - 1);

inline constexpr int lost_output_status = 1;

}  // namespace suite
