# cmake -DGROFF=<groff> -DPAGE=<page.1> -P check_man_page.cmake
#
# Renders the page for a UTF-8 terminal, as man does, with every warning enabled, and
# fails when groff says anything at all or cannot render it.
execute_process(
  COMMAND ${GROFF} -ww -z -k -man -Tutf8 ${PAGE}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT status EQUAL 0 OR NOT output STREQUAL "")
  message(FATAL_ERROR "${PAGE}: groff exited with ${status}:\n${output}")
endif()
