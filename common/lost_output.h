// What a program of the suite says when its output could not be written, or an exercise
// when its input could not be read: neither must pass for success. Constants only, so
// that the exercises, which link nothing but the C library, take them as they are.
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

// The line with which an exercise ends when its standard input cannot be read (a
// directory, a closed descriptor, a device's error): an answer that never arrived must
// not pass for the end of the input, after which the program would go on as if told
// nothing and end as a success.
inline constexpr std::string_view unreadable_input_line =
    "Fehler: Die Eingabe lie\xE1 sich nicht lesen.\n";

// The sentence alone, as the lost output's.
static_assert(unreadable_input_line.starts_with(lost_output_prefix) &&
              unreadable_input_line.ends_with('\n'));
inline constexpr std::string_view unreadable_input_sentence = unreadable_input_line.substr(
    lost_output_prefix.size(), unreadable_input_line.size() - lost_output_prefix.size() - 1);

inline constexpr int unreadable_input_status = 1;

}  // namespace suite
