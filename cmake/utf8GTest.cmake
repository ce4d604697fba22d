# SPDX-License-Identifier: MIT
# GoogleTest for the tests: the installed package, or, with
# UTF8_GTEST_FROM_SOURCE (on by default when cross-compiling), built here for
# the target from the sources in UTF8_GTEST_SOURCE_DIR (Debian's googletest
# package puts them in /usr/src/googletest). Either way the tests link
# GTest::gtest_main.
option(UTF8_GTEST_FROM_SOURCE "Build GoogleTest from UTF8_GTEST_SOURCE_DIR instead of using the installed package" ${CMAKE_CROSSCOMPILING})
set(UTF8_GTEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH
    "GoogleTest sources, used when UTF8_GTEST_FROM_SOURCE is ON")

if(NOT UTF8_GTEST_FROM_SOURCE)
  find_package(GTest REQUIRED)
  return()
endif()
if(TARGET GTest::gtest_main)
  return()
endif()
if(NOT EXISTS "${UTF8_GTEST_SOURCE_DIR}/CMakeLists.txt")
  message(FATAL_ERROR "UTF8_GTEST_FROM_SOURCE: no GoogleTest sources in ${UTF8_GTEST_SOURCE_DIR} (install googletest or set UTF8_GTEST_SOURCE_DIR)")
endif()

set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
# SYSTEM (CMake 3.25): GoogleTest's headers as system headers, so that the
# project's warnings do not reach into them.
set(utf8_gtest_system "")
if(CMAKE_VERSION VERSION_GREATER_EQUAL 3.25)
  set(utf8_gtest_system SYSTEM)
endif()
add_subdirectory("${UTF8_GTEST_SOURCE_DIR}" "${PROJECT_BINARY_DIR}/googletest"
                 EXCLUDE_FROM_ALL ${utf8_gtest_system})
foreach(target gtest gtest_main)
  # Not this project's code: its warnings are no errors here.
  set_target_properties(${target} PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
  if(NOT TARGET GTest::${target})
    add_library(GTest::${target} ALIAS ${target})
  endif()
endforeach()
