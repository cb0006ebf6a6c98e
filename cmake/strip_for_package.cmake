# Run by CPack on its staging tree before it builds the package: strips the programs as
# Debian's own tools do, which also drops the compiler's .comment section (the C start
# files bring one however the suite is compiled).
file(GLOB_RECURSE programs LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*")
foreach(program IN LISTS programs)
  execute_process(
    COMMAND "${CPACK_SUITE_STRIP}" --remove-section=.comment --remove-section=.note --strip-unneeded
            "${program}"
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Could not strip ${program}")
  endif()
endforeach()
