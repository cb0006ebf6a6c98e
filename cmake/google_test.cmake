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
