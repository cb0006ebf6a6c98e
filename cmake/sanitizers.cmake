# Sanitizer and fuzzer flags apply to the whole tree so that the runtime library
# and the programs are instrumented alike.
if(SUITE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# In a fuzz build every object carries the fuzzer's coverage counters, so that a fuzz
# target is guided by the library code it drives, not only by its own source.
if(SUITE_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
  # The fuzz tree runs nothing but its fuzz targets, so its build preset builds this
  # target alone: every fuzzer and the libraries it links, none of the tests and
  # programs that the release and sanitize trees already build and run.
  add_custom_target(fuzzers)
endif()

# suite_add_fuzzer(<name> <sources>...) builds a libFuzzer target and runs it for a
# bounded time as a test.
function(suite_add_fuzzer name)
  if(NOT SUITE_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARGN})
  add_dependencies(fuzzers ${name})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_test(NAME ${name}
           COMMAND ${name} -max_total_time=${SUITE_FUZZ_SECONDS} -rss_limit_mb=2048
                   -print_final_stats=1)
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 600)
endfunction()
