# The tool chain of the preset web: emscripten's own CMake platform file, from where
# emscripten is installed (EMSCRIPTEN_ROOT, else what em-config says; Debian's package
# keeps it in /usr/share/emscripten). tools/setup installs Debian's emscripten.
if(DEFINED ENV{EMSCRIPTEN_ROOT})
  set(suite_emscripten_root $ENV{EMSCRIPTEN_ROOT})
else()
  find_program(suite_em_config em-config)
  if(NOT suite_em_config)
    message(FATAL_ERROR "The preset web needs emscripten (Debian: apt-get install emscripten; "
                        "tools/setup installs it where it may)")
  endif()
  execute_process(COMMAND ${suite_em_config} EMSCRIPTEN_ROOT
                  OUTPUT_VARIABLE suite_emscripten_root OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
include(${suite_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake)

# Debian's emscripten runs its JavaScript optimiser under the system's node, which finds
# Debian's acorn only in /usr/share/nodejs; the link is where it runs.
if(EXISTS /usr/share/nodejs/acorn AND NOT "$ENV{NODE_PATH}" MATCHES "/usr/share/nodejs")
  set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
endif()
