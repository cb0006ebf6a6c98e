# What `cmake --install` puts into the prefix, and the Debian package that CPack builds
# from the same install: the seven programs and joypad in bin/, their manual pages (from
# docs/) in share/man/man1, the licence as Debian's machine-readable copyright file and
# the package's changelog in share/doc/joydemo-suite/. Nothing else is needed at run
# time beyond the C and C++ runtime libraries, which dpkg-shlibdeps finds in the
# installed programs.
#
# Included at the end of the top-level CMakeLists.txt, after every add_subdirectory, so
# that the program targets exist; a program that is not built is skipped.

foreach(program IN LISTS SUITE_EXERCISES ITEMS joydemo joypad)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

set(CPACK_PACKAGE_NAME joydemo-suite)
set(CPACK_PACKAGE_VENDOR "joydemo suite")
# Whoever builds the package for distribution names themselves here. The default is an
# address under a domain reserved for examples: it reaches no one, but says so plainly
# instead of posing as a local mailbox.
set(SUITE_PACKAGE_CONTACT "joydemo suite authors <joydemo-suite@example.org>"
    CACHE STRING "Maintainer of the Debian package")
set(CPACK_PACKAGE_CONTACT "${SUITE_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "joystick demonstration and six console exercises from DOS")
# The control file indents each line by one blank: at most 79 characters a line here.
set(CPACK_PACKAGE_DESCRIPTION
    "joydemo calibrates a joystick and moves a figure with it on an 80x25\n\
colour text screen; joypad turns keys into joystick events for those\n\
without a joystick. sumdemo, arithdemo, decdemo, cmpdemo, namedemo and\n\
factdemo each show one elementary construct on standard input and output.\n\
Their texts are German and kept as code page 437 bytes, shown as UTF-8 at\n\
a terminal in a UTF-8 locale.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/strip_for_package.cmake)
# CPack hands its own variables to that script.
set(CPACK_SUITE_STRIP ${CMAKE_STRIP})

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies come from the libraries the installed programs link (libc6,
# libstdc++6, libgcc-s1, and a terminal library if joydemo uses one), with the versions
# that this build needs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# The documentation Debian asks of every package. The copyright file carries the
# licence from LICENSE, so that its text has one home; the changelog is compressed
# without name and time stamp, so that builds are reproducible.
set(package_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_PACKAGE_NAME})
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE license_lines)
set(license_paragraphs "")
set(past_copyright_line FALSE)
foreach(line IN LISTS license_lines)
  if(line MATCHES "^Copyright ")
    set(past_copyright_line TRUE)
  elseif(past_copyright_line)
    if(line STREQUAL "")
      string(APPEND license_paragraphs " .\n")
    else()
      string(APPEND license_paragraphs " ${line}\n")
    endif()
  endif()
endforeach()
# The blank line after the copyright line would open the text with an empty paragraph.
string(REGEX REPLACE "^ \\.\n" "" license_paragraphs "${license_paragraphs}")
string(REGEX REPLACE "\n$" "" license_paragraphs "${license_paragraphs}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in
               ${CMAKE_BINARY_DIR}/packaging/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.Debian.in
               ${CMAKE_BINARY_DIR}/packaging/changelog.Debian @ONLY)
find_program(GZIP_PROGRAM gzip REQUIRED)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
  COMMAND ${GZIP_PROGRAM} -9nkf ${CMAKE_BINARY_DIR}/packaging/changelog.Debian
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.Debian
  COMMENT "Compressing the package changelog"
  VERBATIM)
add_custom_target(package_documents ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz)
install(FILES ${CMAKE_BINARY_DIR}/packaging/copyright
              ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
        DESTINATION ${package_doc_dir})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        RENAME ${CPACK_PACKAGE_NAME})

# `cpack --config CPackSourceConfig.cmake` packs the sources without build trees.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/" "/stage/")

include(CPack)
