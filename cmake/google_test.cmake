# GoogleTest's CTest registration, with one change for the whole suite: a parameterised
# case is named by its suffix alone (Suite.Test/Name), never with the printed value of
# its parameter appended, which for a struct is a dump of its bytes hundreds of columns
# wide. Every gtest_discover_tests in the tree goes through here.
include(GoogleTest)

# The original command stays reachable as _gtest_discover_tests once it is redefined.
# Arguments are forwarded as a list, so a single value must hold no ';' (pass one
# variable per test property, or set the property on a plain add_test).
function(gtest_discover_tests target)
  _gtest_discover_tests(${target} ${ARGN} NO_PRETTY_VALUES)
endfunction()
