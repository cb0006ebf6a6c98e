# What `cmake --install` puts into the prefix, and the Debian package that CPack builds
# from the same install: the seven programs and joypad in bin/, their manual pages (from
# docs/) in share/man/man1. Nothing else is needed at run time beyond the C and C++
# runtime libraries, which dpkg-shlibdeps finds in the installed programs.
#
# Included at the end of the top-level CMakeLists.txt, after every add_subdirectory, so
# that the program targets exist; a program that is not built is skipped.

foreach(program IN ITEMS sumdemo arithdemo decdemo cmpdemo namedemo factdemo joydemo joypad)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

set(CPACK_PACKAGE_NAME joydemo-suite)
set(CPACK_PACKAGE_VENDOR "joydemo suite")
# Whoever builds the package for distribution names themselves here.
set(SUITE_PACKAGE_CONTACT "joydemo suite maintainers <joydemo-suite@localhost>"
    CACHE STRING "Maintainer of the Debian package")
set(CPACK_PACKAGE_CONTACT "${SUITE_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "joystick demonstration and six console exercises from DOS")
set(CPACK_PACKAGE_DESCRIPTION
    "joydemo calibrates a joystick and moves a figure with it on an 80x25 colour text\n\
screen; joypad turns keys into joystick events for those without a joystick.\n\
sumdemo, arithdemo, decdemo, cmpdemo, namedemo and factdemo each show one\n\
elementary construct on standard input and output. Their texts are German and\n\
kept as code page 437 bytes, shown as UTF-8 at a terminal in a UTF-8 locale.")
set(CPACK_STRIP_FILES ON)

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies come from the libraries the installed programs link (libc6,
# libstdc++6, libgcc-s1, and a terminal library if joydemo uses one), with the versions
# that this build needs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# `cpack --config CPackSourceConfig.cmake` packs the sources without build trees.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/" "/stage/")

include(CPack)
