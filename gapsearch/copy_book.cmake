# Copies the book to the data directory and says in one line whether the
# copy is the one the README counts its positions and lines in.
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

# SHA-256 of the README's copy (../shared/data/Alice_im_Wunderland.txt), taken
# without a byte order mark at its start, without carriage returns and
# without the white space around the text, so that a copy cut out between
# the markers, or saved with other line ends, compares alike (the program
# drops all of these, so none of them moves a position or a line).
set(GAPSEARCH_BOOK_SHA256 "73c58e9ec172b545aa4477d7da0f516d2b9976bb4aab0b225870b49e0d957c07")

# The position of the first of the two markers in text, or -1.
function(gapsearch_find_marker text the_marker this_marker out)
  string(FIND "${text}" "${the_marker}" at)
  if(at LESS 0)
    string(FIND "${text}" "${this_marker}" at)
  endif()
  set(${out} ${at} PARENT_SCOPE)
endfunction()

function(gapsearch_copy_book source target)
  # file(READ) without HEX gives each CR LF as LF alone.
  file(READ "${source}" book)
  gapsearch_find_marker("${book}" "*** START OF THE PROJECT GUTENBERG EBOOK"
                        "*** START OF THIS PROJECT GUTENBERG EBOOK" start)
  gapsearch_find_marker("${book}" "*** END OF THE PROJECT GUTENBERG EBOOK"
                        "*** END OF THIS PROJECT GUTENBERG EBOOK" end)
  set(how "")
  if(start GREATER_EQUAL 0 AND end GREATER start)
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
    set(how " (the text between its Project Gutenberg marker lines)")
    # The copy keeps the book's line ends: CR LF when it has them.
    file(READ "${source}" first_bytes LIMIT 65536 HEX)
    string(FIND "${first_bytes}" "0d0a" crlf)
    math(EXPR odd "${crlf} % 2")
    set(lines "${book}")
    if(crlf GREATER_EQUAL 0 AND odd EQUAL 0)
      string(ASCII 13 carriage_return)
      string(REPLACE "\n" "${carriage_return}\n" lines "${lines}")
    endif()
    set(new_target "${target}.new")
    file(WRITE "${new_target}" "${lines}")
    file(COPY_FILE "${new_target}" "${target}" ONLY_IF_DIFFERENT)
    file(REMOVE "${new_target}")
  else()
    file(COPY_FILE "${source}" "${target}" ONLY_IF_DIFFERENT)
  endif()

  string(ASCII 13 carriage_return)
  string(REPLACE "${carriage_return}" "" book "${book}")
  string(SUBSTRING "${book}" 0 3 head)
  string(HEX "${head}" head)
  if(head STREQUAL "efbbbf")
    string(SUBSTRING "${book}" 3 -1 book)
  endif()
  string(STRIP "${book}" book)
  string(SHA256 sha256 "${book}")
  if(sha256 STREQUAL GAPSEARCH_BOOK_SHA256)
    message(STATUS "gapsearch: copied the book${how} to ${target}; it is the copy the README counts positions and lines in")
  else()
    message(STATUS "gapsearch: copied the book${how} to ${target}; it is NOT the copy the README counts in (SHA-256 ${sha256}), so positions and lines will differ from the README's")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED BOOK_SOURCE)
  gapsearch_copy_book("${BOOK_SOURCE}" "${BOOK_TARGET}")
endif()
