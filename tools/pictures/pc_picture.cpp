/*
 * Turns a grid of character cells into the bytes of a PNG held in a string. PcFont::read fills a
 * table of bitmaps indexed by code page 437 byte, which must happen before draw_png looks up each
 * cell's glyph by its Unicode code point. draw_png expands the bitmaps into scan lines of palette
 * indices, compresses these in one go and wraps the result in PNG chunks. Bad font lines, missing
 * glyphs and zlib failures surface as std::runtime_error, so no partial picture is returned.
 */
#include "tools/pictures/pc_picture.h"

#include <zlib.h>

#include <charconv>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "common/cp437.h"
#include "joydemo/facilities/text_screen.h"

namespace pictures {
namespace {

struct Rgb {
    std::uint8_t red, green, blue;
};

// The VGA's 16 text colours in the PC's order; brown is the one whose green is halved.
constexpr std::array<Rgb, 16> vga_palette = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// Appends the value high byte first, the order PNG requires: a width of 640 (0x280) becomes 00 00
// 02 80. `shift` must stay signed, since the loop ends when it reaches -8.
void put_u32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>((value >> shift) & 0xFF);
    }
}

// The length counts the data alone, while the CRC covers type and data together; hence the two are
// joined in `body` first. Empty data is valid and gives a length of 0, as for IEND.
void put_chunk(std::string& png, std::string_view type, std::string_view data) {
    put_u32(png, static_cast<std::uint32_t>(data.size()));
    std::string body(type);
    body += data;
    png += body;
    const auto* bytes = reinterpret_cast<const Bytef*>(body.data());
    put_u32(png, static_cast<std::uint32_t>(crc32(0, bytes, static_cast<uInt>(body.size()))));
}

std::string compressed(const std::vector<std::uint8_t>& raw) {
    // `size` goes in as the room available, the worst case for this input, and comes back as the
    // bytes actually used; the resize below cuts off the rest.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, raw.data(),
                  static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK) {
        throw std::runtime_error("zlib could not compress the picture");
    }
    out.resize(size);
    return out;
}

}  // namespace

PcFont PcFont::read(std::istream& in) {
    PcFont font;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line.front() == '#') {
            continue;
        }
        // "40 U+0040 0000007CC6C6DEDEDEDCC07C00000000"
        const std::string_view text = line;
        // Requires the whole of `digits` to be consumed, so a stray character after a valid digit
        // is refused too.
        const auto hex = [&](std::string_view digits) {
            unsigned value = 0;
            const auto [end, error] =
                std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
            if (error != std::errc{} || end != digits.data() + digits.size() || value > 0xFF) {
                throw std::runtime_error("font line " + std::to_string(number) +
                                         ": not a glyph line");
            }
            return static_cast<std::uint8_t>(value);
        };
        // Without a space, rfind gives npos and the addition wraps to 0, which the next test
        // catches. In the example above, the bitmap starts at 10 and the length is 42, leaving the
        // 32 digits needed. A trailing space or carriage return fails the length test.
        const std::size_t bitmap_at = text.rfind(' ') + 1;
        if (text.size() < 3 || bitmap_at == 0 || text.size() - bitmap_at != 2 * glyph_height) {
            throw std::runtime_error("font line " + std::to_string(number) + ": not a glyph line");
        }
        // Only this byte decides where the bitmap goes; the U+ field is not checked against it. A
        // later line for the same byte replaces the earlier one.
        const std::uint8_t byte = hex(text.substr(0, 2));
        for (std::size_t row = 0; row < glyph_height; ++row) {
            font.bitmaps_[byte][row] = hex(text.substr(bitmap_at + 2 * row, 2));
        }
        // Tells a glyph that is blank by design, all zeros, from one the font never gave.
        font.present_[byte] = true;
    }
    return font;
}

// The reference points into the font, so it is valid only as long as the font lives.
const GlyphBitmap& PcFont::glyph(char32_t code_point) const {
    const auto byte = cp437::from_unicode(code_point);
    if (!byte || !present_[*byte]) {
        throw std::runtime_error("no glyph for U+" + [code_point] {
            char digits[12];
            const auto end = std::to_chars(digits, digits + sizeof digits,
                                           static_cast<std::uint32_t>(code_point), 16);
            return std::string(digits, end.ptr);
        }() + " in code page 437's font");
    }
    return bitmaps_[*byte];
}

std::string draw_png(const ScreenFile& screen, const PcFont& font) {
    const int width = screen.width() * glyph_width;
    const int height = screen.height() * glyph_height;
    // Each scan line: the filter byte (0, none), then one palette index a pixel.
    const std::size_t line_size = static_cast<std::size_t>(width) + 1;
    // The zero fill also sets every filter byte; the loops below write only pixels. An 80x25
    // screen gives 400 lines of 641 bytes.
    std::vector<std::uint8_t> raw(line_size * static_cast<std::size_t>(height), 0);
    for (int row = 1; row <= screen.height(); ++row) {
        for (int column = 1; column <= screen.width(); ++column) {
            const ScreenCell& cell = screen.cell(row, column);
            const GlyphBitmap& bitmap = font.glyph(cell.glyph);
            // A blinking cell as it shows half of the time: its glyph on the background.
            const std::uint8_t foreground = joydemo::colour_byte::foreground(cell.colour);
            const std::uint8_t background = joydemo::colour_byte::background(cell.colour);
            for (int y = 0; y < glyph_height; ++y) {
                const std::size_t line = static_cast<std::size_t>((row - 1) * glyph_height + y);
                // The 1 skips the filter byte. Row 2, column 3 at y = 0 starts at 16 * 641 + 1 +
                // 16 = 10273.
                std::uint8_t* pixel = &raw[line * line_size + 1 +
                                           static_cast<std::size_t>((column - 1) * glyph_width)];
                for (int x = 0; x < glyph_width; ++x) {
                    // 0xC6 (11000110) lights pixels 0, 1, 5 and 6.
                    const bool lit = (bitmap[static_cast<std::size_t>(y)] >> (7 - x)) & 1;
                    pixel[x] = lit ? foreground : background;
                }
            }
        }
    }

    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    put_u32(header, static_cast<std::uint32_t>(width));
    put_u32(header, static_cast<std::uint32_t>(height));
    // Bit depth 8, colour type 3 (palette), deflate, filter method 0, no interlace.
    header += std::string("\x08\x03\x00\x00\x00", 5);
    put_chunk(png, "IHDR", header);
    // Entry order must match the colour numbers stored as pixels. PNG wants the palette before the
    // image data, IHDR first and IEND last.
    std::string palette;
    for (const Rgb& colour : vga_palette) {
        palette += static_cast<char>(colour.red);
        palette += static_cast<char>(colour.green);
        palette += static_cast<char>(colour.blue);
    }
    put_chunk(png, "PLTE", palette);
    put_chunk(png, "IDAT", compressed(raw));
    put_chunk(png, "IEND", "");
    return png;
}

}  // namespace pictures
