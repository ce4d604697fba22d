# Configuring copies of the book: one wrapped in a licence header and
# footer between Project Gutenberg's marker lines (of both spellings, THE
# and THIS) gives exactly the story, and the copy is recognised as the
# README's; a copy without markers is copied whole, and one that differs is
# named as not the README's. The wrapped copies are made here from the
# shared book.
#   cmake -DBOOK=... -DSCRIPT=.../copy_book.cmake -DWORK=... -P book_copy_test.cmake
if(NOT EXISTS "${BOOK}")
  if("$ENV{CI}" STREQUAL "true")
    message(FATAL_ERROR "book not found at ${BOOK} (required in CI)")
  endif()
  message("skipped: book not found at ${BOOK}")
  return()
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
string(ASCII 13 cr)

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
copy_with_script("${BOOK}" "${WORK}/copied-whole.txt" "copied the book to .*; ${readme_copy}")
expect_same_bytes("${WORK}/copied-whole.txt" "${BOOK}")

# Another text, or the story with the header left in, is not the README's.
execute_process(COMMAND ${CMAKE_COMMAND} -E cat "${WORK}/header-THE.txt" "${BOOK}"
                OUTPUT_FILE "${WORK}/header-only.txt")
foreach(other header-only footer-THE)
  copy_with_script("${WORK}/${other}.txt" "${WORK}/copied-${other}.txt"
                   "copied the book to .*; it is NOT the copy the README counts in \\(SHA-256 [0-9a-f]+\\), so positions and lines will differ")
  expect_same_bytes("${WORK}/copied-${other}.txt" "${WORK}/${other}.txt")
endforeach()
message("book copies: all as expected")
