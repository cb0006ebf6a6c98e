#!/usr/bin/env python3
"""Writes pc_font_8x16.txt, the 8x16 glyphs of code page 437 that the pictures are drawn
with, from the VGA console fonts of Debian's console-setup-linux (built from
u_vga16.bdf, Dmitry Bolkhovityanov's VGA font, under an MIT-style licence). Run once;
the result is committed, so that drawing a picture needs no font package:

    apt-get install console-setup-linux && tools/pictures/make_font.py

(CONSOLE_FONT_DIR names another folder of the same fonts.) Two glyphs of code page 437,
0x10 and 0x11, are in none of them; the file says so, and drawing a screen that shows
one fails with its name.
"""

import gzip
import os
import struct
import sys

FONT_DIR = os.environ.get("CONSOLE_FONT_DIR", "/usr/share/consolefonts")
# The first font that has a glyph gives it; all of them are cut from the same VGA font.
SOURCES = ["Lat15-VGA16", "Uni2-VGA16", "Uni1-VGA16", "Arabic-VGA16", "CyrKoi-VGA16",
           "FullCyrSlav-VGA16", "FullGreek-VGA16"]
OUTPUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pc_font_8x16.txt")

# What the PC shows for each byte, as in common/cp437.cpp: the symbols below 0x20, ASCII,
# the house at 0x7F, and the upper half as Python's cp437 codec has it.
LOW_SYMBOLS = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"


def cp437_glyph(byte):
    if byte < 0x20:
        return LOW_SYMBOLS[byte]
    if byte == 0x7F:
        return "⌂"
    if byte == 0xFF:
        return "\u00a0"
    return bytes([byte]).decode("cp437")


def psf_glyphs(path):
    """The glyph bitmaps of an 8x16 PSF1 or PSF2 font by the characters its Unicode table
    gives them; sequences of characters are left out."""
    data = gzip.open(path).read()
    by_char = {}
    if data[:2] == b"\x36\x04":  # PSF1: 256 or 512 glyphs, UCS-2 entries
        mode, height = data[2], data[3]
        count = 512 if mode & 1 else 256
        if not mode & 2 or height != 16:
            raise SystemExit(f"{path}: not an 8x16 font with a Unicode table")
        start, size = 4, height
        table = data[start + count * size:]
        entries = [struct.unpack_from("<H", table, i)[0] for i in range(0, len(table) - 1, 2)]
        index, in_sequence = 0, False
        for value in entries:
            if index >= count:
                break
            if value == 0xFFFF:
                index, in_sequence = index + 1, False
            elif value == 0xFFFE:
                in_sequence = True
            elif not in_sequence:
                glyph = data[start + index * size:start + (index + 1) * size]
                by_char.setdefault(chr(value), glyph)
        return by_char
    magic, _, start, flags, count, size, height, width = struct.unpack("<8I", data[:32])
    if magic != 0x864AB572 or not flags & 1 or (width, height) != (8, 16):
        raise SystemExit(f"{path}: not an 8x16 font with a Unicode table")
    table = data[start + count * size:]
    for index, entry in enumerate(table.split(b"\xff")[:count]):
        for char in entry.split(b"\xfe")[0].decode("utf-8"):
            by_char.setdefault(char, data[start + index * size:start + (index + 1) * size])
    return by_char


def main():
    fonts = []
    for name in SOURCES:
        path = os.path.join(FONT_DIR, name + ".psf.gz")
        if not os.path.exists(path):
            raise SystemExit(f"{path} is missing: apt-get install console-setup-linux")
        fonts.append(psf_glyphs(path))
    lines = [
        "# The 8x16 glyphs of code page 437 that tools/pictures draws the screens with:",
        "# byte, the Unicode character the PC shows for it, 16 rows of 8 pixels in hex",
        "# (the top row first, the left pixel the high bit). Written by make_font.py from",
        "# Debian's console-setup VGA fonts, which are built from u_vga16.bdf:",
        "#",
        "# Copyright (c) 2000, 2001 by Dmitry Bolkhovityanov. All Rights Reserved.",
        "# Permission is hereby granted, free of charge, to any person obtaining a copy of",
        "# this software and associated documentation files (the \"Software\"), to deal in",
        "# the Software without restriction, including without limitation the rights to",
        "# use, copy, modify, merge, publish, distribute, sublicense, and/or sell copies of",
        "# the Software, and to permit persons to whom the Software is furnished to do so,",
        "# subject to the following conditions: The above copyright notice and this",
        "# permission notice shall be included in all copies or substantial portions of",
        "# the Software. THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND,",
        "# EXPRESS OR IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF",
        "# MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO",
        "# EVENT SHALL THE XFREE86 PROJECT BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER",
        "# LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM,",
        "# OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE",
        "# SOFTWARE.",
    ]
    missing = []
    for byte in range(256):
        char = cp437_glyph(byte)
        bitmap = next((font[char] for font in fonts if char in font), None)
        if bitmap is None:
            missing.append(f"{byte:02X} U+{ord(char):04X}")
            continue
        lines.append(f"{byte:02X} U+{ord(char):04X} {bitmap.hex().upper()}")
    lines.append("# Not in the VGA fonts, so no picture can show them: " + ", ".join(missing))
    with open(OUTPUT, "w", encoding="ascii") as out:
        out.write("\n".join(lines) + "\n")
    print(f"{OUTPUT}: {256 - len(missing)} glyphs", file=sys.stderr)


if __name__ == "__main__":
    main()
