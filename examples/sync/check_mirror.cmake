# The sync's tables mirror its input: a response absent from a later input is removed, unless
# --keep-missing keeps it.
#   cmake -DSYNC=<program> -DWORK_DIR=<dir> -DDATA_DIR=<examples/data> -P check_mirror.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# The sample without its first two responses (two articles).
file(READ ${DATA_DIR}/responses.json sample)
string(JSON later REMOVE "${sample}" responses 0)
string(JSON later REMOVE "${later}" responses 0)
file(WRITE ${WORK_DIR}/later.json "${later}")

function(sync expected)
  execute_process(COMMAND ${SYNC} ${ARGN} WORKING_DIRECTORY ${WORK_DIR}
    RESULT_VARIABLE rc OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
  if(NOT rc EQUAL 0 OR NOT stdout MATCHES "${expected}")
    message(FATAL_ERROR "exit status ${rc}; expected /${expected}/ in:\n${stdout}\n${stderr}")
  endif()
endfunction()

set(full "article_dtos +126  \\(126 in the table\\)\n")
sync("${full}" --input ${DATA_DIR}/responses.json)
sync("article_dtos +124  \\(126 in the table\\)\n" --input later.json --keep-missing)
sync("article_dtos +124  \\(124 in the table\\)  2 removed\n.*product_dtos +117  \\(117 in the table\\)\n"
  --input later.json)
sync("${full}" --input ${DATA_DIR}/responses.json)
