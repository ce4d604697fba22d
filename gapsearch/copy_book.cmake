# SPDX-License-Identifier: MIT
# Copies the book to the data directory and says in one line which copy the
# program reads, and whether it is the one the README counts its positions
# and lines in.
#
# A copy from Project Gutenberg carries a licence header and footer around
# the story, which would shift every position: when the book holds
# Gutenberg's start and end marker lines ("*** START OF THE PROJECT GUTENBERG
# EBOOK ..." and "*** END OF ...", older copies say THIS for THE), only the
# text between them is copied, without the blank lines around it. A book
# without them is copied byte for byte.
#
# Included by gapsearch/CMakeLists.txt at configure time, or run as a script:
#   cmake -DBOOK_SOURCE=... -DBOOK_TARGET=... -P copy_book.cmake
#   cmake -DPLACE_GIVEN=... -DPLACE_FALLBACK=... -DPLACE_TARGET=...
#         -DPLACE_STAMP=... -DPLACE_MISSING=... -P copy_book.cmake

# SHA-256 of the README's copy (../shared/data/Alice_im_Wunderland.txt), taken
# without a byte order mark at its start, without carriage returns and
# without the white space around the text, so that a copy cut out between
# the markers, or saved with other line ends, compares alike (the program
# drops all of these, so none of them moves a position or a line).
set(GAPSEARCH_BOOK_SHA256 "73c58e9ec172b545aa4477d7da0f516d2b9976bb4aab0b225870b49e0d957c07")

string(ASCII 13 gapsearch_carriage_return)

# The position of the first of the two markers in text, or -1.
function(gapsearch_find_marker text the_marker this_marker out)
  string(FIND "${text}" "${the_marker}" at)
  if(at LESS 0)
    string(FIND "${text}" "${this_marker}" at)
  endif()
  set(${out} ${at} PARENT_SCOPE)
endfunction()

# Writes the copy of source to target (only when it differs from what target
# holds); sets how_out to how it was cut, "" for a copy byte for byte.
function(gapsearch_cut_book source target how_out)
  # file(READ) without HEX gives each CR LF as LF alone.
  file(READ "${source}" book)
  gapsearch_find_marker("${book}" "*** START OF THE PROJECT GUTENBERG EBOOK"
                        "*** START OF THIS PROJECT GUTENBERG EBOOK" start)
  gapsearch_find_marker("${book}" "*** END OF THE PROJECT GUTENBERG EBOOK"
                        "*** END OF THIS PROJECT GUTENBERG EBOOK" end)
  if(NOT (start GREATER_EQUAL 0 AND end GREATER start))
    file(COPY_FILE "${source}" "${target}" ONLY_IF_DIFFERENT)
    set(${how_out} "" PARENT_SCOPE)
    return()
  endif()
  # From the line after the start marker to the line before the end marker.
  string(SUBSTRING "${book}" ${start} -1 after_start)
  string(FIND "${after_start}" "\n" line_end)
  math(EXPR text_begin "${start} + ${line_end} + 1")
  math(EXPR text_length "${end} - ${text_begin}")
  if(line_end LESS 0 OR text_length LESS 0)
    set(text_length 0)
    set(text_begin ${end})
  endif()
  string(SUBSTRING "${book}" ${text_begin} ${text_length} book)
  string(STRIP "${book}" book)
  # The copy keeps the book's line ends: CR LF when it has them.
  file(READ "${source}" first_bytes LIMIT 65536 HEX)
  string(FIND "${first_bytes}" "0d0a" crlf)
  math(EXPR odd "${crlf} % 2")
  if(crlf GREATER_EQUAL 0 AND odd EQUAL 0)
    string(REPLACE "\n" "${gapsearch_carriage_return}\n" book "${book}")
  endif()
  set(new_target "${target}.new")
  file(WRITE "${new_target}" "${book}")
  file(COPY_FILE "${new_target}" "${target}" ONLY_IF_DIFFERENT)
  file(REMOVE "${new_target}")
  set(${how_out} " (the text between its Project Gutenberg marker lines)" PARENT_SCOPE)
endfunction()

# Sets out to what the line says of the copy at file: whether it is the
# README's.
function(gapsearch_book_verdict file out)
  file(READ "${file}" book)
  string(REPLACE "${gapsearch_carriage_return}" "" book "${book}")
  string(SUBSTRING "${book}" 0 3 head)
  string(HEX "${head}" head)
  if(head STREQUAL "efbbbf")
    string(SUBSTRING "${book}" 3 -1 book)
  endif()
  string(STRIP "${book}" book)
  string(SHA256 sha256 "${book}")
  if(sha256 STREQUAL GAPSEARCH_BOOK_SHA256)
    set(${out} "it is the copy the README counts positions and lines in" PARENT_SCOPE)
  else()
    set(${out} "it is NOT the copy the README counts in (SHA-256 ${sha256}), so positions and lines will differ from the README's" PARENT_SCOPE)
  endif()
endfunction()

function(gapsearch_copy_book source target)
  gapsearch_cut_book("${source}" "${target}" how)
  gapsearch_book_verdict("${target}" verdict)
  message(STATUS "gapsearch: copied the book${how} from ${source} to ${target}; ${verdict}")
endfunction()

# Refuses a book at path that is not a regular file (a FIFO, a device, a
# socket), before anything reads it: reading a FIFO would wait for a writer
# for ever. what names the setting that gave the path.
function(gapsearch_require_regular_book path what)
  if(WIN32 OR IS_DIRECTORY "${path}" OR NOT EXISTS "${path}")
    return()
  endif()
  execute_process(COMMAND test -f "${path}" RESULT_VARIABLE not_regular)
  if(NOT not_regular EQUAL 0)
    message(FATAL_ERROR "gapsearch: ${what}${path} is not a regular file (but a FIFO, a "
                        "device or a socket); the book must be a regular file. Give the "
                        "path of Alice_im_Wunderland.txt (see \"The book\" in "
                        "docs/program.md).")
  endif()
endfunction()

# Refuses a GAPSEARCH_BOOK that names no file, or one that is not a regular
# file, so that a mistyped path does not leave the run on an old copy
# without a word.
function(gapsearch_check_book_setting given)
  if(NOT given STREQUAL "" AND (NOT EXISTS "${given}" OR IS_DIRECTORY "${given}"))
    message(FATAL_ERROR "gapsearch: GAPSEARCH_BOOK=${given} names no file. Give the "
                        "path of Alice_im_Wunderland.txt, or leave GAPSEARCH_BOOK empty for "
                        "../shared/data beside the checkout (see \"The book\" in "
                        "docs/program.md).")
  endif()
  if(NOT given STREQUAL "")
    gapsearch_require_regular_book("${given}" "GAPSEARCH_BOOK=")
  endif()
endfunction()

# Puts the book at target: copied from given (GAPSEARCH_BOOK) when it is set,
# else from fallback. stamp keeps the SHA-256 of the copy made last, so that a
# book at target that is not that copy (one the reader put there or changed)
# is never replaced: it is kept and used, and the line says so. Without any
# book, missing_line says where it must go.
function(gapsearch_place_book given fallback target stamp missing_line)
  gapsearch_check_book_setting("${given}")
  set(source "${given}")
  if(source STREQUAL "")
    set(source "${fallback}")
    gapsearch_require_regular_book("${source}" "the book ")
  endif()
  if(EXISTS "${target}")
    gapsearch_require_regular_book("${target}" "the book in the data directory, ")
  endif()
  if(NOT EXISTS "${source}")
    if(EXISTS "${target}")
      gapsearch_book_verdict("${target}" verdict)
      message(STATUS "gapsearch: no book at ${source}; using the one in ${target}; ${verdict}")
    else()
      message(NOTICE "${missing_line}")
    endif()
    return()
  endif()
  if(EXISTS "${target}")
    file(SHA256 "${target}" current)
    set(made "")
    if(EXISTS "${stamp}")
      file(READ "${stamp}" made)
      string(STRIP "${made}" made)
    endif()
    if(NOT current STREQUAL made)
      gapsearch_cut_book("${source}" "${stamp}.book" how)
      file(SHA256 "${stamp}.book" from_source)
      file(REMOVE "${stamp}.book")
      if(NOT current STREQUAL from_source)
        gapsearch_book_verdict("${target}" verdict)
        message(STATUS "gapsearch: kept the book in ${target}, which differs from ${source} "
                       "and is not the copy configuring made; it is the one used; ${verdict}. "
                       "To use ${source}, remove ${target} and configure again")
        return()
      endif()
    endif()
  endif()
  gapsearch_copy_book("${source}" "${target}")
  file(SHA256 "${target}" made)
  file(WRITE "${stamp}" "${made}\n")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED BOOK_SOURCE)
  gapsearch_require_regular_book("${BOOK_SOURCE}" "the book ")
  gapsearch_copy_book("${BOOK_SOURCE}" "${BOOK_TARGET}")
elseif(CMAKE_SCRIPT_MODE_FILE AND DEFINED PLACE_TARGET)
  gapsearch_place_book("${PLACE_GIVEN}" "${PLACE_FALLBACK}" "${PLACE_TARGET}"
                       "${PLACE_STAMP}" "${PLACE_MISSING}")
endif()
