// The PC's 8x16 glyphs of code page 437, by byte: 16 rows of 8 pixels, the top row first
// and the left pixel the high bit. Made at build time from tools/pictures/pc_font_8x16.txt,
// the suite's one copy of the font (font_source.cmake); a glyph the font lacks is blank.
#pragma once

#include <array>
#include <cstdint>

namespace joydemo::web {

using FontTable = std::array<std::array<std::uint8_t, 16>, 256>;

const FontTable& pc_font_8x16();

}  // namespace joydemo::web
