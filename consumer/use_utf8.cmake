# SPDX-License-Identifier: MIT
# Brings utf8::utf8 into a consumer project in the way UTF8_CONSUMER_MODE
# names, each the one line a user would write:
#   package       find_package(utf8 CONFIG) of an install on CMAKE_PREFIX_PATH
#   subdirectory  add_subdirectory of the checkout UTF8_CHECKOUT
#   fetchcontent  FetchContent of the commit UTF8_GIT_TAG of UTF8_CHECKOUT
#                 (FETCHCONTENT_SOURCE_DIR_UTF8 points it at the working
#                 tree without cloning)
# As a subproject, utf8 must add only the library: no program, no tests, no
# install rules and no compiler language the consumer did not enable.
set(UTF8_CONSUMER_MODE package CACHE STRING
    "How to bring in utf8: package, subdirectory or fetchcontent")
set(UTF8_CHECKOUT "${CMAKE_CURRENT_LIST_DIR}/.." CACHE PATH
    "The utf8 checkout for subdirectory and fetchcontent")
set(UTF8_GIT_TAG HEAD CACHE STRING
    "The commit that fetchcontent takes from UTF8_CHECKOUT")
set(UTF8_REQUIRED_VERSION 1.0 CACHE STRING
    "Version asked of find_package(utf8)")

get_property(languages_before GLOBAL PROPERTY ENABLED_LANGUAGES)

if(UTF8_CONSUMER_MODE STREQUAL "package")
  find_package(utf8 ${UTF8_REQUIRED_VERSION} CONFIG REQUIRED)
elseif(UTF8_CONSUMER_MODE STREQUAL "subdirectory")
  add_subdirectory("${UTF8_CHECKOUT}" utf8)
elseif(UTF8_CONSUMER_MODE STREQUAL "fetchcontent")
  include(FetchContent)
  FetchContent_Declare(utf8 GIT_REPOSITORY "file://${UTF8_CHECKOUT}" GIT_TAG "${UTF8_GIT_TAG}")
  FetchContent_MakeAvailable(utf8)
else()
  message(FATAL_ERROR "UTF8_CONSUMER_MODE: unknown mode '${UTF8_CONSUMER_MODE}'")
endif()

if(NOT TARGET utf8::utf8)
  message(FATAL_ERROR "utf8 (${UTF8_CONSUMER_MODE}) gave no target utf8::utf8")
endif()
get_property(languages_after GLOBAL PROPERTY ENABLED_LANGUAGES)
list(REMOVE_ITEM languages_after NONE)  # what project(... LANGUAGES NONE) adds
if(NOT languages_after STREQUAL languages_before)
  message(FATAL_ERROR "utf8 (${UTF8_CONSUMER_MODE}) enabled languages: "
                      "${languages_before} became ${languages_after}")
endif()
if(NOT UTF8_CONSUMER_MODE STREQUAL "package")
  foreach(option UTF8_BUILD_PROGRAM UTF8_BUILD_TESTS UTF8_BUILD_FUZZERS
                 UTF8_BUILD_BENCHMARKS UTF8_INSTALL)
    if(${option})
      message(FATAL_ERROR "utf8 as a subproject has ${option} on")
    endif()
  endforeach()
  foreach(target gapsearch gapsearch_core)
    if(TARGET ${target})
      message(FATAL_ERROR "utf8 as a subproject added the target ${target}")
    endif()
  endforeach()
endif()
