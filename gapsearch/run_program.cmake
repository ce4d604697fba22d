# SPDX-License-Identifier: MIT
# The build's run target: runs PROGRAM when the book BOOK is there, else
# prints the line MISSING, which tells where the book must go, and fails.
if(NOT EXISTS "${BOOK}")
  if(CMAKE_VERSION VERSION_GREATER_EQUAL 3.29)
    message("${MISSING}")
    cmake_language(EXIT 1)
  endif()
  message(FATAL_ERROR "${MISSING}")
endif()
execute_process(COMMAND "${PROGRAM}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gapsearch ended with status ${status}")
endif()
