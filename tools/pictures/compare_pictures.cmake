# cmake -DMAKE_SCREENS=command|with|@OUT@ -DNAMES=a|b -DOUT=dir -DCOMMITTED=dir -DDRAW=exe
#       -DFONT=file -DREGENERATE=command [-DUPDATE=ON] -P compare_pictures.cmake
#
# Makes the screen files <name>.screen in OUT with MAKE_SCREENS (@OUT@ stands for OUT)
# and draws each as <name>.png. Unless UPDATE, compares both with the committed ones in
# COMMITTED, byte for byte, and fails on any difference, showing the screen rows that
# differ and how to write the pictures anew.
cmake_minimum_required(VERSION 3.25)

string(REPLACE "|" ";" make_screens "${MAKE_SCREENS}")
string(REPLACE "@OUT@" "${OUT}" make_screens "${make_screens}")
string(REPLACE "|" ";" names "${NAMES}")

file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${make_screens} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Making the screens failed (${status}): ${make_screens}")
endif()

set(failures "")
foreach(name IN LISTS names)
  execute_process(COMMAND ${DRAW} ${FONT} ${OUT}/${name}.screen ${OUT}/${name}.png
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Drawing ${name}.png failed (${status})")
  endif()
  if(UPDATE)
    continue()
  endif()

  foreach(kind screen png)
    set(fresh ${OUT}/${name}.${kind})
    set(kept ${COMMITTED}/${name}.${kind})
    if(NOT EXISTS ${kept})
      string(APPEND failures "${kept} is missing\n")
      continue()
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${fresh} ${kept}
                    RESULT_VARIABLE differs)
    if(NOT differs)
      continue()
    endif()
    string(APPEND failures "${kept} differs from what the program draws (${fresh})\n")
    if(kind STREQUAL "screen")
      file(STRINGS ${fresh} fresh_rows ENCODING UTF-8)
      file(STRINGS ${kept} kept_rows ENCODING UTF-8)
      list(LENGTH fresh_rows fresh_count)
      list(LENGTH kept_rows kept_count)
      set(last ${fresh_count})
      if(kept_count GREATER fresh_count)
        set(last ${kept_count})
      endif()
      math(EXPR last "${last} - 1")
      foreach(line RANGE ${last})
        set(now "")
        set(before "")
        if(line LESS fresh_count)
          list(GET fresh_rows ${line} now)
        endif()
        if(line LESS kept_count)
          list(GET kept_rows ${line} before)
        endif()
        if(NOT now STREQUAL before)
          math(EXPR shown "${line} + 1")
          string(APPEND failures "  line ${shown} committed: ${before}\n"
                                 "  line ${shown} now:       ${now}\n")
        endif()
      endforeach()
    endif()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}"
          "If the program's screen changed on purpose, write the pictures anew with\n"
          "    ${REGENERATE}\n"
          "and commit docs/pictures/.")
endif()
