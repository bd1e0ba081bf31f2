# Every C++ snippet of the README stands, line for line, in one file under examples/ that the
# build compiles, so a snippet cannot drift from the code.
# Run as a test: cmake -DSOURCE_DIR=<repository> -P check_readme_snippets.cmake
#
# The texts are searched as plain strings, never split into CMake lists: a list would take an
# unbalanced '[' in a line of code as the start of a bracket and merge the lines after it.
cmake_minimum_required(VERSION 3.25)

file(READ ${SOURCE_DIR}/README.md readme)
file(GLOB_RECURSE example_files ${SOURCE_DIR}/examples/*.cpp ${SOURCE_DIR}/examples/*.hpp)

set(opening "\n```cpp\n")
set(closing "\n```\n")
set(rest "\n${readme}\n")
set(count 0)
set(missing "")
while(TRUE)
  string(FIND "${rest}" "${opening}" start)
  if(start EQUAL -1)
    break()
  endif()
  string(LENGTH "${opening}" opening_length)
  math(EXPR start "${start} + ${opening_length}")
  string(SUBSTRING "${rest}" ${start} -1 rest)
  string(FIND "${rest}" "${closing}" end)
  if(end EQUAL -1)
    message(FATAL_ERROR "README: a ```cpp block is never closed")
  endif()
  # The snippet with its last line feed, preceded by one: it must start and end at line ends.
  math(EXPR snippet_length "${end} + 1")
  string(SUBSTRING "${rest}" 0 ${snippet_length} snippet)
  string(SUBSTRING "${rest}" ${end} -1 rest)
  math(EXPR count "${count} + 1")

  set(found FALSE)
  foreach(file IN LISTS example_files)
    file(READ ${file} text)
    string(FIND "\n${text}" "\n${snippet}" where)
    if(NOT where EQUAL -1)
      set(found TRUE)
      break()
    endif()
  endforeach()
  if(NOT found)
    string(FIND "${snippet}" "\n" first_line_end)
    string(SUBSTRING "${snippet}" 0 ${first_line_end} first_line)
    string(APPEND missing "\n  snippet ${count}: ${first_line}")
  endif()
endwhile()

if(count EQUAL 0)
  message(FATAL_ERROR "README: no ```cpp block found")
endif()
if(missing)
  message(FATAL_ERROR "README snippets found in no file under examples/:${missing}")
endif()
message(STATUS "all ${count} README snippets stand in examples/")
