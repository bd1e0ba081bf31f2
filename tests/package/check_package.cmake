# Builds and runs the core and kit consumers (consumers/*.cpp) one way:
#   MODE=find_package      install the built library into a scratch prefix, find_package it
#   MODE=pkg_config        the same prefix, compiled with nothing but `pkg-config --cflags --libs`
#   MODE=add_subdirectory  build the library from its sources inside the consumer's project
# cmake -DMODE=... -DBUILD_DIR=<build> -DSOURCE_DIR=<repository> -DWORK_DIR=<scratch>
#       -DCXX_COMPILER=<c++> -P check_package.cmake
set(consumers ${SOURCE_DIR}/tests/package)
set(programs ${consumers}/consumers)
file(REMOVE_RECURSE ${WORK_DIR})

function(run)
  execute_process(COMMAND ${ARGV} COMMAND_ECHO STDOUT COMMAND_ERROR_IS_FATAL ANY)
endfunction()

function(build_with_cmake source)
  run(${CMAKE_COMMAND} -S ${source} -B ${WORK_DIR}/build -G Ninja -DCMAKE_BUILD_TYPE=Release
      -DCMAKE_CXX_COMPILER=${CXX_COMPILER} ${ARGN})
  run(${CMAKE_COMMAND} --build ${WORK_DIR}/build -j 2)
  set(binaries ${WORK_DIR}/build PARENT_SCOPE)
endfunction()

if(MODE STREQUAL "add_subdirectory")
  build_with_cmake(${consumers}/add_subdirectory -DOMBRIX_SOURCE_DIR=${SOURCE_DIR})
else()
  set(prefix ${WORK_DIR}/prefix)
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                  COMMAND_ERROR_IS_FATAL ANY OUTPUT_QUIET)
  if(MODE STREQUAL "find_package")
    build_with_cmake(${consumers}/find_package -DCMAKE_PREFIX_PATH=${prefix})
  elseif(MODE STREQUAL "pkg_config")
    file(GLOB_RECURSE pc_files ${prefix}/*.pc)
    list(GET pc_files 0 pc_file)
    get_filename_component(pc_dir ${pc_file} DIRECTORY)
    set(ENV{PKG_CONFIG_PATH} ${pc_dir})
    set(binaries ${WORK_DIR})
    foreach(kind IN ITEMS core hostkit)
      execute_process(COMMAND pkg-config --cflags --libs ombrix-${kind}
                      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
      message(STATUS "pkg-config --cflags --libs ombrix-${kind}: ${flags}")
      separate_arguments(flags UNIX_COMMAND "${flags}")
      string(REPLACE "hostkit" "kit" program ${kind}_consumer)
      run(${CXX_COMPILER} -std=c++20 ${programs}/${program}.cpp ${flags} -o ${binaries}/${program})
    endforeach()
  else()
    message(FATAL_ERROR "MODE must be find_package, pkg_config or add_subdirectory, not '${MODE}'")
  endif()
endif()

run(${binaries}/core_consumer)
run(${binaries}/kit_consumer)
