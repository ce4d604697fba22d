# SPDX-License-Identifier: MIT
# Configuring and the book. Without the book: the run target fails with the
# line that says where the book must go; a GAPSEARCH_BOOK that names no file
# is refused; a book in the data directory that configuring did not copy is
# kept; the note on Debian packages is only shown where a package is asked
# for. With the shared book: copies wrapped in a licence header and footer
# between Project Gutenberg's marker lines (of both spellings, THE and THIS)
# give exactly the story and are recognised as the README's; a copy without
# markers is copied whole, and one that differs is named as not the README's.
#   cmake -DBOOK=... -DSCRIPT=.../copy_book.cmake -DWORK=... -DSOURCE=...
#         -DGENERATOR=... -P book_copy_test.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
string(ASCII 13 cr)
get_filename_component(script_dir "${SCRIPT}" DIRECTORY)

# Runs cmake with the arguments after expected; checks its status (0 or
# not) and that its output holds expected.
function(expect_script succeeds expected)
  execute_process(COMMAND ${CMAKE_COMMAND} ${ARGN}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  # CMake wraps the lines of an error; words are compared.
  string(REGEX REPLACE "[ \n]+" " " flat "${out}${err}")
  string(FIND "${flat}" "${expected}" at)
  if((succeeds AND NOT status EQUAL 0) OR (NOT succeeds AND status EQUAL 0) OR at LESS 0)
    message(FATAL_ERROR "cmake ${ARGN}: status ${status}, expected \"${expected}\" in:\n${out}${err}")
  endif()
endfunction()

function(expect_contents file expected)
  file(READ "${file}" got)
  if(NOT got STREQUAL expected)
    message(FATAL_ERROR "${file} holds \"${got}\", not \"${expected}\"")
  endif()
endfunction()

# The run target without a book fails, with the line.
expect_script(FALSE "gapsearch: no book at here"
              "-DPROGRAM=${CMAKE_COMMAND}" "-DBOOK=${WORK}/no-book.txt"
              "-DMISSING=gapsearch: no book at here" -P "${script_dir}/run_program.cmake")

# Placing the book: refused when GAPSEARCH_BOOK names no file; copied where
# none is, and again when the source changes; a book put there by hand kept.
set(place -DPLACE_FALLBACK=${WORK}/source.txt -DPLACE_TARGET=${WORK}/data/book.txt
          -DPLACE_STAMP=${WORK}/stamp -DPLACE_MISSING=no-book-line -P "${SCRIPT}")
file(MAKE_DIRECTORY "${WORK}/data")
expect_script(FALSE "GAPSEARCH_BOOK=${WORK}/typo.txt names no file"
              -DPLACE_GIVEN=${WORK}/typo.txt ${place})
expect_script(FALSE "GAPSEARCH_BOOK=${WORK}/data names no file"
              -DPLACE_GIVEN=${WORK}/data ${place})
expect_script(TRUE "no-book-line" -DPLACE_GIVEN= ${place})
# A FIFO, a device or a socket as the book is refused at once, with its
# path, where reading it would wait for ever.
if(NOT WIN32)
  execute_process(COMMAND mkfifo "${WORK}/fifo.txt" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "mkfifo failed")
  endif()
  foreach(not_regular "${WORK}/fifo.txt" /dev/null)
    expect_script(FALSE "GAPSEARCH_BOOK=${not_regular} is not a regular file"
                  -DPLACE_GIVEN=${not_regular} ${place})
  endforeach()
  expect_script(FALSE "the book ${WORK}/fifo.txt is not a regular file"
                -DPLACE_GIVEN= -DPLACE_FALLBACK=${WORK}/fifo.txt -DPLACE_TARGET=${WORK}/data/book.txt
                -DPLACE_STAMP=${WORK}/stamp -DPLACE_MISSING=no-book-line -P "${SCRIPT}")
  expect_script(FALSE "the book ${WORK}/fifo.txt is not a regular file"
                -DBOOK_SOURCE=${WORK}/fifo.txt -DBOOK_TARGET=${WORK}/fifo-copy.txt -P "${SCRIPT}")
endif()
file(WRITE "${WORK}/source.txt" "Erstes Kapitel\n")
expect_script(TRUE "copied the book from ${WORK}/source.txt to ${WORK}/data/book.txt"
              -DPLACE_GIVEN= ${place})
expect_contents("${WORK}/data/book.txt" "Erstes Kapitel\n")
file(WRITE "${WORK}/source.txt" "Zweites Kapitel\n")
expect_script(TRUE "copied the book from" -DPLACE_GIVEN= ${place})
expect_contents("${WORK}/data/book.txt" "Zweites Kapitel\n")
file(WRITE "${WORK}/data/book.txt" "Mein Buch\n")
expect_script(TRUE "kept the book in ${WORK}/data/book.txt, which differs from ${WORK}/source.txt"
              -DPLACE_GIVEN= ${place})
expect_contents("${WORK}/data/book.txt" "Mein Buch\n")
file(WRITE "${WORK}/other.txt" "Drittes Kapitel\n")
expect_script(TRUE "kept the book in" -DPLACE_GIVEN=${WORK}/other.txt ${place})
expect_contents("${WORK}/data/book.txt" "Mein Buch\n")
file(REMOVE "${WORK}/data/book.txt")
expect_script(TRUE "copied the book from ${WORK}/other.txt" -DPLACE_GIVEN=${WORK}/other.txt ${place})
expect_contents("${WORK}/data/book.txt" "Drittes Kapitel\n")

# Configuring the project with the source tree's data/ (which a plain
# configure fills, as the test build's own did): the note on Debian packages
# only for a build that fills no data directory, as a package build; a
# GAPSEARCH_BOOK that names no file stops it.
set(configure -S "${SOURCE}" -B "${WORK}/build" -G "${GENERATOR}" -DUTF8_BUILD_TESTS=OFF
              -DGAPSEARCH_DATA_DIR=${SOURCE}/data)
set(package_note "no Debian package of the program")
execute_process(COMMAND ${CMAKE_COMMAND} ${configure} -DGAPSEARCH_FILL_DATA_DIR=ON
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
string(FIND "${out}${err}" "${package_note}" at)
if(NOT status EQUAL 0 OR at GREATER_EQUAL 0)
  message(FATAL_ERROR "plain configure: status ${status}, or the package note:\n${out}${err}")
endif()
expect_script(TRUE "${package_note}" ${configure} -DGAPSEARCH_FILL_DATA_DIR=OFF)
expect_script(FALSE "GAPSEARCH_BOOK=${WORK}/typo.txt names no file"
              ${configure} -DGAPSEARCH_BOOK=${WORK}/typo.txt)
if(NOT WIN32)
  expect_script(FALSE "GAPSEARCH_BOOK=${WORK}/fifo.txt is not a regular file"
                ${configure} -DGAPSEARCH_BOOK=${WORK}/fifo.txt)
endif()

if(NOT EXISTS "${BOOK}")
  if("$ENV{CI}" STREQUAL "true")
    message(FATAL_ERROR "book not found at ${BOOK} (required in CI)")
  endif()
  message("skipped: book not found at ${BOOK} (the rest passed)")
  return()
endif()

# Copies source with the script; returns its one line and checks it.
function(copy_with_script source target expected_line)
  execute_process(COMMAND ${CMAKE_COMMAND} "-DBOOK_SOURCE=${source}"
                          "-DBOOK_TARGET=${target}" -P "${SCRIPT}"
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  string(REGEX MATCHALL "\n" line_ends "${out}")
  list(LENGTH line_ends count)
  if(NOT status EQUAL 0 OR NOT count EQUAL 1 OR NOT err STREQUAL "")
    message(FATAL_ERROR "${source}: status ${status}, ${count} lines:\n${out}${err}")
  endif()
  if(NOT out MATCHES "${expected_line}")
    message(FATAL_ERROR "${source}: expected a line matching \"${expected_line}\", got:\n${out}")
  endif()
endfunction()

function(expect_same_bytes got want)
  file(SHA256 "${got}" got_sum)
  file(SHA256 "${want}" want_sum)
  if(NOT got_sum STREQUAL want_sum)
    message(FATAL_ERROR "${got} is not byte for byte ${want}")
  endif()
endfunction()

set(readme_copy "it is the copy the README counts positions and lines in")
foreach(word THE THIS)
  file(WRITE "${WORK}/header-${word}.txt"
       "The Project Gutenberg eBook of Alice${cr}\n*** not a marker ***${cr}\n${cr}\n"
       "*** START OF ${word} PROJECT GUTENBERG EBOOK ALICE ***${cr}\n${cr}\n${cr}\n")
  file(WRITE "${WORK}/footer-${word}.txt"
       "${cr}\n${cr}\n${cr}\n*** END OF ${word} PROJECT GUTENBERG EBOOK ALICE ***${cr}\n"
       "Licence; with [brackets], \\backslashes and ;semicolons${cr}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -E cat "${WORK}/header-${word}.txt" "${BOOK}"
                          "${WORK}/footer-${word}.txt"
                  OUTPUT_FILE "${WORK}/wrapped-${word}.txt" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake -E cat failed")
  endif()
  copy_with_script("${WORK}/wrapped-${word}.txt" "${WORK}/copied-${word}.txt"
                   "copied the book \\(the text between its Project Gutenberg marker lines\\).*; ${readme_copy}")
  expect_same_bytes("${WORK}/copied-${word}.txt" "${BOOK}")
endforeach()

# Without markers: copied whole, and recognised.
copy_with_script("${BOOK}" "${WORK}/copied-whole.txt" "copied the book from .* to .*; ${readme_copy}")
expect_same_bytes("${WORK}/copied-whole.txt" "${BOOK}")

# Another text, or the story with the header left in, is not the README's.
execute_process(COMMAND ${CMAKE_COMMAND} -E cat "${WORK}/header-THE.txt" "${BOOK}"
                OUTPUT_FILE "${WORK}/header-only.txt")
foreach(other header-only footer-THE)
  copy_with_script("${WORK}/${other}.txt" "${WORK}/copied-${other}.txt"
                   "copied the book from .* to .*; it is NOT the copy the README counts in \\(SHA-256 [0-9a-f]+\\), so positions and lines will differ")
  expect_same_bytes("${WORK}/copied-${other}.txt" "${WORK}/${other}.txt")
endforeach()
message("book copies: all as expected")
