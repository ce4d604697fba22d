# SPDX-License-Identifier: MIT
# The build's run target: runs PROGRAM when the book BOOK is there, else
# prints the line MISSING, which tells where the book must go.
if(NOT EXISTS "${BOOK}")
  message("${MISSING}")
  return()
endif()
execute_process(COMMAND "${PROGRAM}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gapsearch ended with status ${status}")
endif()
