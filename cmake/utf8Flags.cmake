# SPDX-License-Identifier: MIT
# Compiler flags of this project's own targets (the program, the tests, the
# fuzz targets, the benchmarks), never of a consumer's: the top level calls
# utf8_project_flags_below() once at its end. Warnings as errors are not set
# here; the developer and CI presets turn on CMAKE_COMPILE_WARNING_AS_ERROR,
# which CMake maps to each compiler's switch.
#
#   UTF8_SANITIZERS      comma-separated -fsanitize= list, e.g. address,undefined
#   UTF8_UNSIGNED_CHAR   plain char unsigned (-funsigned-char, MSVC /J)
#   UTF8_KERNELS         (set in CMakeLists.txt) the header's form, passed as
#                        -DUTF8_KERNELS=<form> unless auto; avx2 and avx512
#                        add -mavx2 or -mavx512bw (MSVC /arch:AVX2, /arch:AVX512)
#
# Each option adds its own flags, so they combine with each other and with
# CMAKE_<LANG>_FLAGS from the command line.

set(UTF8_SANITIZERS "" CACHE STRING
    "Sanitizers for the project's targets, comma-separated (address,undefined); empty for none")
option(UTF8_UNSIGNED_CHAR "Build the project's targets with plain char unsigned" OFF)

# Per language, since the C and the C++ compiler need not be of one kind.
set(utf8_compile_flags "")
set(utf8_link_flags "")
foreach(lang C CXX)
  if(NOT CMAKE_${lang}_COMPILER_LOADED)
    continue()
  endif()
  set(flags "")
  if(CMAKE_${lang}_COMPILER_ID STREQUAL "MSVC"
     OR CMAKE_${lang}_COMPILER_FRONTEND_VARIANT STREQUAL "MSVC")
    list(APPEND flags /W4)
    if(UTF8_UNSIGNED_CHAR)
      list(APPEND flags /J)
    endif()
    if(UTF8_KERNELS STREQUAL "avx2")
      list(APPEND flags /arch:AVX2)
    elseif(UTF8_KERNELS STREQUAL "avx512")
      list(APPEND flags /arch:AVX512)
    endif()
    if(UTF8_SANITIZERS STREQUAL "address")
      list(APPEND flags /fsanitize=address)
    elseif(UTF8_SANITIZERS)
      message(FATAL_ERROR "UTF8_SANITIZERS: MSVC has only address, not '${UTF8_SANITIZERS}'")
    endif()
  elseif(CMAKE_${lang}_COMPILER_ID MATCHES "^(GNU|Clang|AppleClang|IntelLLVM)$")
    list(APPEND flags -Wall -Wextra -Wpedantic)
    if(UTF8_UNSIGNED_CHAR)
      list(APPEND flags -funsigned-char)
    endif()
    if(UTF8_KERNELS STREQUAL "avx2")
      list(APPEND flags -mavx2)
    elseif(UTF8_KERNELS STREQUAL "avx512")
      list(APPEND flags -mavx512bw)
    endif()
    if(UTF8_SANITIZERS)
      # Stop at the first report, with stacks that name every frame.
      list(APPEND flags -fsanitize=${UTF8_SANITIZERS} -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
      set(utf8_link_flags -fsanitize=${UTF8_SANITIZERS})
    endif()
  else()
    message(WARNING "utf8: no warning flags known for the ${lang} compiler "
                    "${CMAKE_${lang}_COMPILER_ID}")
  endif()
  foreach(flag IN LISTS flags)
    list(APPEND utf8_compile_flags "$<$<COMPILE_LANGUAGE:${lang}>:${flag}>")
  endforeach()
endforeach()

# utf8_project_flags(TARGET...): the project's warnings, sanitizers, char
# signedness and kernel form on each target, before the target's own
# options, so that a target can still turn a warning off.
function(utf8_project_flags)
  foreach(target IN LISTS ARGN)
    target_compile_options(${target} BEFORE PRIVATE ${utf8_compile_flags})
    if(NOT UTF8_KERNELS STREQUAL "auto")
      target_compile_definitions(${target} PRIVATE UTF8_KERNELS=${UTF8_KERNELS})
    endif()
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC|OBJECT)_LIBRARY$")
      target_link_options(${target} BEFORE PRIVATE ${utf8_link_flags})
    endif()
  endforeach()
endfunction()

# utf8_project_flags_below(DIR): the flags on every target that compiles
# code in DIR and the directories added below it, when its sources are this
# project's; a project built here from sources elsewhere (GoogleTest) keeps
# its own. Called once, after every directory is added, so that no target
# of the program, the tests, the fuzzers or the benchmarks is missed.
function(utf8_project_flags_below dir)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(source_dir ${target} SOURCE_DIR)
    # Sources fetched into the build tree are not ours either.
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${source_dir}" NORMALIZE in_source)
    cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${source_dir}" NORMALIZE in_build)
    if(in_source AND NOT in_build AND type MATCHES "^(EXECUTABLE|(STATIC|SHARED|MODULE|OBJECT)_LIBRARY)$")
      utf8_project_flags(${target})
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    utf8_project_flags_below("${subdirectory}")
  endforeach()
endfunction()
