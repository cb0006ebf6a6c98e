// A text screen drawn as the PC's VGA showed it in its 80x25 colour text mode: each cell
// 8x16 pixels in one of the 16 colours of the VGA palette, the glyphs of code page 437
// from the committed font, written as a PNG with a 16-colour palette.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <string>

#include "tools/pictures/screen_file.h"

namespace pictures {

inline constexpr int glyph_width = 8;
inline constexpr int glyph_height = 16;

using GlyphBitmap = std::array<std::uint8_t, glyph_height>;  // the left pixel the high bit

class PcFont {
  public:
    // Reads pc_font_8x16.txt (see make_font.py); throws std::runtime_error on a bad line.
    static PcFont read(std::istream& in);
    // Throws std::runtime_error naming a glyph that code page 437 or the font lacks.
    const GlyphBitmap& glyph(char32_t code_point) const;

  private:
    std::array<GlyphBitmap, 256> bitmaps_{};
    std::array<bool, 256> present_{};
};

// The PNG's bytes: one palette index a pixel, compressed with zlib at its best level so
// that the same screen always gives the same bytes.
std::string draw_png(const ScreenFile& screen, const PcFont& font);

}  // namespace pictures
