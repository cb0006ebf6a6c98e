# Every target of the suite compiles with the same warning set, clean.
add_library(suite_warnings INTERFACE)
target_compile_options(suite_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion)
