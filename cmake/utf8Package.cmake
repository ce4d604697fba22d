# SPDX-License-Identifier: MIT
# Debian packages made by `cpack -G DEB` from the install rules, one per
# install component:
#   libgapsearch-utf8-dev  the library: include/gapsearch/utf8.h and its
#                          C++17 layer utf8.hpp, the CMake package and
#                          utf8.pc; architecture all
#   gapsearch              the program and its data directory as configured
#                          (left out when that is the source tree's data/,
#                          which no other machine has)
# The packages install below CMAKE_INSTALL_PREFIX; the package preset sets
# /usr and the data directory /var/lib/gapsearch.

set(UTF8_PACKAGE_MAINTAINER "gapsearch maintainers <gapsearch@example.invalid>"
    CACHE STRING "Maintainer field of the Debian packages")

set(CPACK_PACKAGE_NAME gapsearch)
set(CPACK_PACKAGE_VENDOR "gapsearch maintainers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")
# Install through DESTDIR, so that the data directory, an absolute path,
# lands in the package's tree and utf8.pc names the real prefix.
set(CPACK_SET_DESTDIR ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${UTF8_PACKAGE_MAINTAINER}")

set(CPACK_COMPONENTS_ALL library)
# The first line of each package's description is its synopsis; with no
# summary for the whole project CPack puts none before it.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_DEBIAN_LIBRARY_DESCRIPTION
    "header-only UTF-8 string library for C and C++
utf8.h redoes the C byte-string functions (length, copy, concatenate,
compare, search, span, duplicate) to count, compare and search by
character, and adds decoding and encoding of code points, case mapping
below U+0500, and validation and repair of UTF-8, on zero-terminated and
on counted strings. utf8.hpp adds a C++17 layer (std::string_view, code
point views). It installs as include/gapsearch/utf8.h and utf8.hpp, with
the CMake package utf8 (targets utf8::utf8 and, for C++17, utf8::cpp) and
the pkg-config file utf8.pc.")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libgapsearch-utf8-dev)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libdevel)

if(UTF8_BUILD_PROGRAM)
  if(NOT GAPSEARCH_INSTALLS_DATA)
    # Said only where a package was asked for: a package build fills no data
    # directory (GAPSEARCH_FILL_DATA_DIR off, as the package preset sets it).
    if(NOT GAPSEARCH_FILL_DATA_DIR)
      message(STATUS "gapsearch: no Debian package of the program while its data "
                     "directory is the source tree's data/; set GAPSEARCH_DATA_DIR "
                     "(the package preset does)")
    endif()
  else()
    list(APPEND CPACK_COMPONENTS_ALL program)
    set(CPACK_DEBIAN_PROGRAM_DESCRIPTION
        "finds where a sentence with missing words could stand in a book
gapsearch reads the German book Alice im Wunderland and a pattern in which
underscores stand for missing words, and prints every word position at
which the sentence fits. Its data directory is ${GAPSEARCH_DATA_DIR}: the
book, the pattern foovandrel.txt (kept on upgrades) and debug.txt.")
    set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME gapsearch)
    set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION text)
    # dpkg-shlibdeps (dpkg-dev) and file find the shared libraries that the
    # program links and their versions; without them it names the C and C++
    # runtime unversioned.
    find_program(UTF8_DPKG_SHLIBDEPS dpkg-shlibdeps)
    find_program(UTF8_FILE file)
    mark_as_advanced(UTF8_DPKG_SHLIBDEPS UTF8_FILE)
    if(UTF8_DPKG_SHLIBDEPS AND UTF8_FILE)
      set(CPACK_DEBIAN_PROGRAM_PACKAGE_SHLIBDEPS ON)
    else()
      set(CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
    endif()
    # The pattern is the user's to edit: dpkg keeps a changed one.
    file(WRITE "${PROJECT_BINARY_DIR}/package/program/conffiles"
         "${GAPSEARCH_DATA_DIR}/foovandrel.txt\n")
    set(CPACK_DEBIAN_PROGRAM_PACKAGE_CONTROL_EXTRA
        "${PROJECT_BINARY_DIR}/package/program/conffiles")
    set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  endif()
endif()

include(CPack)
