// Tests write their texts in UTF-8, as a reader sees them; the program's texts are code
// page 437 bytes. These convert between the two.
#pragma once

#include <string>
#include <string_view>

namespace joydemo::testing {

// Throws std::invalid_argument for a character that code page 437 does not have.
std::string cp437_text(std::string_view utf8);
std::string utf8_text(std::string_view cp437);

}  // namespace joydemo::testing
