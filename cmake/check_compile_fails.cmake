# A misuse a host can make does not compile, and the compiler says what to add: the file's
# first line, "// expect: <text>", gives the message the failed compile must show.
# Run as a test: cmake -DCXX=<compiler> -DSOURCE=<file> -DINCLUDES=<dir|dir> -P check_compile_fails.cmake
cmake_minimum_required(VERSION 3.25)

file(STRINGS ${SOURCE} first_line LIMIT_COUNT 1)
if(NOT first_line MATCHES "^// expect: (.+)$")
  message(FATAL_ERROR "${SOURCE}: the first line must be // expect: <message>")
endif()
set(expected "${CMAKE_MATCH_1}")

set(include_flags "")
string(REPLACE "|" ";" include_dirs "${INCLUDES}")
foreach(dir IN LISTS include_dirs)
  list(APPEND include_flags "-I${dir}")
endforeach()
execute_process(
  COMMAND ${CXX} -std=c++20 -fsyntax-only ${include_flags} ${SOURCE}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "${SOURCE} compiled, though it should fail with: ${expected}")
endif()
string(FIND "${output}" "${expected}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${SOURCE} failed to compile without the message \"${expected}\":\n${output}")
endif()
