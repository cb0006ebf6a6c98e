# GoogleTest's CTest registration as the whole suite uses it, through
# suite_discover_tests(<target> [gtest_discover_tests options]):
# - a parameterised case is named by its suffix alone (Suite.Test/Name), never with the
#   printed value of its parameter appended, which for a struct is a dump of its bytes
#   hundreds of columns wide;
# - every test finds the built programs and the test helpers in SUITE_BIN_DIR
#   (test_support::program_path), so no test needs a variable of its own per program.
# Every discovered test in the tree is registered through here.
include(GoogleTest)

# The directory every test is handed as SUITE_BIN_DIR.
set(SUITE_BIN_DIR ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})

# Arguments are forwarded as a list, so a single value must hold no ';' (pass one
# variable per test property, or set the property on a plain add_test). PROPERTIES given
# here add to the environment's.
function(suite_discover_tests target)
  gtest_discover_tests(${target} ${ARGN} NO_PRETTY_VALUES
                       PROPERTIES ENVIRONMENT "SUITE_BIN_DIR=${SUITE_BIN_DIR}")
endfunction()

# suite_add_test_program(<name> <sources>...) adds a GoogleTest program, and
# suite_add_test_library(<name> <sources>...) a static library of test helpers. GoogleTest's
# headers are most of what a test unit compiles, so every test program of a tree takes
# them precompiled, once, from suite_test_headers, whose flags are the test programs'
# own (a precompiled header serves only units compiled alike, so the libraries, compiled
# as position-independent code where the programs are not, parse the headers).
#
# The test code builds with less optimisation than the code it tests, which keeps the
# tree's: under the sanitizers none, so that they check it with nothing optimised away,
# elsewhere -O1. Together with the precompiled header that halves the time the tests
# take to build, which is most of a tree's.
#
# A precompiled header does not keep GCC's "#pragma GCC diagnostic" state, and libstdc++
# turns three warnings off that way around its string copies, where GCC 12 reports
# copies that cannot happen; under GCC the test code goes without those three. clang
# builds it with every warning, and the sanitizers check every access at run time.
set(suite_test_code_options "")
if(SUITE_SANITIZE)
  list(APPEND suite_test_code_options -O0)
elseif(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  list(APPEND suite_test_code_options -O1)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND suite_test_code_options -Wno-array-bounds -Wno-stringop-overflow
                                      -Wno-stringop-overread)
endif()

add_executable(suite_test_headers ${PROJECT_SOURCE_DIR}/tests/support/precompiled_headers.cpp)
target_link_libraries(suite_test_headers PRIVATE GTest::gtest suite_warnings)
target_compile_options(suite_test_headers PRIVATE ${suite_test_code_options})
target_precompile_headers(suite_test_headers PRIVATE <gtest/gtest.h>)

function(suite_add_test_program name)
  add_executable(${name} ${ARGN})
  target_compile_options(${name} PRIVATE ${suite_test_code_options})
  target_precompile_headers(${name} REUSE_FROM suite_test_headers)
endfunction()

function(suite_add_test_library name)
  add_library(${name} STATIC ${ARGN})
  target_compile_options(${name} PRIVATE ${suite_test_code_options})
endfunction()
