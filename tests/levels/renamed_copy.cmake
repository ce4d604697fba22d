# SPDX-License-Identifier: MIT
# A copy of the header under another name, my_utf8.h, with a foreign utf8.h
# on the include path (a stub of its own, and utfcpp's where it is
# installed): in C and in C++, without UTF8_HEADER_FILE the unit stops with
# the header's own #error before anything else; with
# UTF8_HEADER_FILE "my_utf8.h" it builds and runs.
# cmake -DCC=... -DCXX=... -DHEADER=libs/utf8.h -DWORK=dir -P renamed_copy.cmake
set(copy "${WORK}/copy")
set(foreign "${WORK}/foreign")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${copy}" "${foreign}")
file(COPY_FILE "${HEADER}" "${copy}/my_utf8.h")
file(WRITE "${foreign}/utf8.h" "/* another package's utf8.h */\n#define FOREIGN_UTF8_H 1\n")
foreach(language c cpp)
  file(WRITE "${WORK}/unit.${language}"
       "#include \"my_utf8.h\"\nint main(void) { return utf8len(\"\\xC3\\xA4x\") == 2 ? 0 : 1; }\n")
endforeach()

set(include_dirs "none" "${foreign}")
if(EXISTS /usr/include/utf8.h)
  list(APPEND include_dirs /usr/include)  # utfcpp's, where it is installed
endif()
set(failures 0)
foreach(compiler IN ITEMS "${CC}" "${CXX}")
  if(compiler STREQUAL "${CC}")
    set(unit "${WORK}/unit.c")
  else()
    set(unit "${WORK}/unit.cpp")
  endif()
  foreach(dir IN LISTS include_dirs)
    set(flags -I "${copy}")
    if(NOT dir STREQUAL "none")
      list(APPEND flags -I "${dir}")
    endif()
    # Without the macro: the header's own error comes first.
    execute_process(COMMAND "${compiler}" ${flags} -c "${unit}" -o "${WORK}/unit.o"
                    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
    string(REGEX MATCH "error[^\n]*" first_error "${out}")
    if(result EQUAL 0 OR NOT first_error MATCHES "UTF8_HEADER_FILE")
      message(SEND_ERROR "${compiler}, foreign include ${dir}: expected the header's #error first, got:\n${out}")
      math(EXPR failures "${failures} + 1")
    endif()
    # With the macro: builds and runs.
    execute_process(COMMAND "${compiler}" ${flags} "-DUTF8_HEADER_FILE=\"my_utf8.h\""
                            "${unit}" -o "${WORK}/unit"
                    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(result EQUAL 0)
      execute_process(COMMAND "${WORK}/unit" RESULT_VARIABLE result)
    endif()
    if(NOT result EQUAL 0)
      message(SEND_ERROR "${compiler}, foreign include ${dir}, with UTF8_HEADER_FILE: ${result}\n${out}")
      math(EXPR failures "${failures} + 1")
    endif()
  endforeach()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} renamed-copy builds went wrong")
endif()
