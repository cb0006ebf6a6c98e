# cmake -DFONT=pc_font_8x16.txt -DOUT=pc_font.cpp -P font_source.cmake
#
# Writes the font's glyph lines ("40 U+0040 0000007CC6C6DEDEDEDCC07C00000000") as the
# table of pc_font.h, so that the page draws with the very glyphs the pictures are drawn
# with, from the one file that holds them.
cmake_minimum_required(VERSION 3.25)

file(STRINGS ${FONT} lines REGEX "^[0-9A-F][0-9A-F] U\\+[0-9A-F]+ [0-9A-F]+$")
foreach(line IN LISTS lines)
  string(SUBSTRING "${line}" 0 2 byte)
  string(REGEX MATCH "[0-9A-F]+$" bitmap "${line}")
  string(LENGTH "${bitmap}" length)
  if(NOT length EQUAL 32)
    message(FATAL_ERROR "${FONT}: glyph ${byte} has not 16 rows: ${line}")
  endif()
  math(EXPR index "0x${byte}")
  string(REGEX REPLACE "([0-9A-F][0-9A-F])" "0x\\1, " rows "${bitmap}")
  set(glyph_${index} "${rows}")
endforeach()

set(text "// Made from ${FONT} by font_source.cmake; not to be edited.\n")
string(APPEND text "#include \"joydemo/web/pc_font.h\"\n\nnamespace joydemo::web {\n\n")
string(APPEND text "const FontTable& pc_font_8x16() {\n    static constexpr FontTable table = {{\n")
foreach(index RANGE 255)
  if(DEFINED glyph_${index})
    string(APPEND text "    {{${glyph_${index}}}},\n")
  else()
    string(APPEND text "    {{}},\n")
  endif()
endforeach()
string(APPEND text "    }};\n    return table;\n}\n\n}  // namespace joydemo::web\n")
file(WRITE ${OUT} "${text}")
