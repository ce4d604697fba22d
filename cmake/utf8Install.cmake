# SPDX-License-Identifier: MIT
# Install rules for the library, all of them the install component
# "library": utf8.h and utf8.hpp in include/gapsearch/ (UTF8_INCLUDE_SUBDIR),
# the exported targets utf8::utf8 and utf8::cpp with a config and a version file for
# find_package(utf8 CONFIG), and utf8.pc for pkg-config. The library is
# header-only, so the CMake package and the pkg-config file go to the
# architecture-independent share/.

include(CMakePackageConfigHelpers)

set(UTF8_INSTALL_CMAKEDIR "${CMAKE_INSTALL_DATADIR}/cmake/utf8" CACHE STRING
    "Where utf8Config.cmake is installed, relative to the prefix")
set(UTF8_INSTALL_PKGCONFIGDIR "${CMAKE_INSTALL_DATADIR}/pkgconfig" CACHE STRING
    "Where utf8.pc is installed, relative to the prefix")

install(TARGETS utf8 utf8_cpp EXPORT utf8Targets COMPONENT library)
install(FILES "${PROJECT_SOURCE_DIR}/libs/utf8.h" "${PROJECT_SOURCE_DIR}/libs/utf8.hpp"
        DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/${UTF8_INCLUDE_SUBDIR}"
        COMPONENT library)
install(EXPORT utf8Targets
        NAMESPACE utf8::
        FILE utf8Targets.cmake
        DESTINATION "${UTF8_INSTALL_CMAKEDIR}"
        COMPONENT library)

configure_package_config_file(
  "${CMAKE_CURRENT_LIST_DIR}/utf8Config.cmake.in"
  "${PROJECT_BINARY_DIR}/utf8Config.cmake"
  INSTALL_DESTINATION "${UTF8_INSTALL_CMAKEDIR}")
write_basic_package_version_file(
  "${PROJECT_BINARY_DIR}/utf8ConfigVersion.cmake"
  COMPATIBILITY SameMajorVersion
  ARCH_INDEPENDENT)
install(FILES "${PROJECT_BINARY_DIR}/utf8Config.cmake"
              "${PROJECT_BINARY_DIR}/utf8ConfigVersion.cmake"
        DESTINATION "${UTF8_INSTALL_CMAKEDIR}"
        COMPONENT library)

# utf8.pc names the prefix in force when installing, so that
# `cmake --install --prefix DIR` gets a file that points into DIR.
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(utf8_pc_includedir "${CMAKE_INSTALL_INCLUDEDIR}")
else()
  set(utf8_pc_includedir "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
install(CODE "
  set(UTF8_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  set(UTF8_PC_INCLUDEDIR [[${utf8_pc_includedir}]])
  set(UTF8_PC_INCLUDE_SUBDIR [[${UTF8_INCLUDE_SUBDIR}]])
  set(UTF8_PC_VERSION [[${PROJECT_VERSION}]])
  configure_file([[${CMAKE_CURRENT_LIST_DIR}/utf8.pc.in]]
                 [[${PROJECT_BINARY_DIR}/utf8.pc]] @ONLY)
" COMPONENT library)
install(FILES "${PROJECT_BINARY_DIR}/utf8.pc"
        DESTINATION "${UTF8_INSTALL_PKGCONFIGDIR}"
        COMPONENT library)

# The licence as Debian's machine-readable copyright file, one per package
# (share/doc/<package>/copyright), made from LICENSE: the program's also
# names the book, which its package holds when configuring found it.
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" utf8_license)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" utf8_copyright_line "${utf8_license}")
set(utf8_copyright_holder "${CMAKE_MATCH_1}")
string(FIND "${utf8_license}" "Permission" utf8_license_start)
string(SUBSTRING "${utf8_license}" ${utf8_license_start} -1 utf8_license_body)
string(STRIP "${utf8_license_body}" utf8_license_body)
# Each line indented by one space, an empty one written as " .".
string(REPLACE "\n" "\n " utf8_license_body " ${utf8_license_body}")
string(REPLACE "\n \n" "\n .\n" utf8_license_body "${utf8_license_body}\n")
set(utf8_copyright_common
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: gapsearch

Files: *
Copyright: ${utf8_copyright_holder}
License: Expat
${utf8_license_body}")
file(WRITE "${PROJECT_BINARY_DIR}/package/library/copyright" "${utf8_copyright_common}")
install(FILES "${PROJECT_BINARY_DIR}/package/library/copyright"
        DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/libgapsearch-utf8-dev"
        COMPONENT library)
if(UTF8_BUILD_PROGRAM)
  file(WRITE "${PROJECT_BINARY_DIR}/package/program/copyright" "${utf8_copyright_common}
Files: */Alice_im_Wunderland.txt
Copyright: none (Lewis Carroll, Alice's Abenteuer im Wunderland, in the
 German translation of 1869; Project Gutenberg eBook 19778)
License: public-domain
 The book is in the public domain.
")
  install(FILES "${PROJECT_BINARY_DIR}/package/program/copyright"
          DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/gapsearch"
          COMPONENT program)
endif()
