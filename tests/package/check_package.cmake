# Builds and runs the core and kit consumers (consumers/*.cpp) one way:
#   MODE=find_package      install the built library into a scratch prefix, find_package it: the
#                          core alone where SQLite cannot be found, then with the HostKit component
#   MODE=pkg_config        the same prefix, compiled with nothing but `pkg-config --cflags --libs`
#   MODE=add_subdirectory  build the library from its sources inside the consumer's project
#   MODE=shared_library    build the libraries shared into PREFIX and check what they export
# cmake -DMODE=... -DBUILD_DIR=<build> -DSOURCE_DIR=<repository> -DWORK_DIR=<scratch>
#       -DCXX_COMPILER=<c++> [-DPREFIX=<an installed prefix to use instead of BUILD_DIR's>]
#       -P check_package.cmake
set(consumers ${SOURCE_DIR}/tests/package)
set(programs ${consumers}/consumers)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

function(run)
  execute_process(COMMAND ${ARGV} COMMAND_ECHO STDOUT COMMAND_ERROR_IS_FATAL ANY)
endfunction()

function(configure_cmake source build)
  run(${CMAKE_COMMAND} -S ${source} -B ${build} -G Ninja -DCMAKE_BUILD_TYPE=Release
      -DCMAKE_CXX_COMPILER=${CXX_COMPILER} ${ARGN})
endfunction()

function(build_with_cmake source)
  configure_cmake(${source} ${WORK_DIR}/build ${ARGN})
  run(${CMAKE_COMMAND} --build ${WORK_DIR}/build -j 2)
  set(binaries ${WORK_DIR}/build PARENT_SCOPE)
endfunction()

# The kit's dependencies, hidden from a consumer that needs none of them.
set(without_kit_dependencies -DCMAKE_DISABLE_FIND_PACKAGE_SQLite3=ON -DCMAKE_DISABLE_FIND_PACKAGE_ZLIB=ON
  -DCMAKE_DISABLE_FIND_PACKAGE_CURL=ON)

if(MODE STREQUAL "shared_library")
  set(library ${WORK_DIR}/library)
  configure_cmake(${SOURCE_DIR} ${library} -DBUILD_SHARED_LIBS=ON -DOMBRIX_BUILD_TESTS=OFF
      -DOMBRIX_BUILD_EXAMPLES=OFF -DOMBRIX_BUILD_BENCHMARKS=OFF)
  run(${CMAKE_COMMAND} --build ${library} -j 2)
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${library} --prefix ${PREFIX}
                  COMMAND_ERROR_IS_FATAL ANY OUTPUT_QUIET)
  # Each library exports its public API and nothing of its private parts (src/).
  foreach(check IN ITEMS
      "ombrix_core|ombrix::libraryVersion()|ombrix::detail::replaceWholeFile("
      "ombrix_core|typeinfo for ombrix::json::ParseError|ombrix::detail::processHashKey("
      "ombrix_hostkit|ombrix::hostkit::hostKitVersion()|ombrix::hostkit::detail::parseLogTime(")
    string(REPLACE "|" ";" check "${check}")
    list(GET check 0 name)
    list(GET check 1 exported)
    list(GET check 2 hidden)
    file(GLOB_RECURSE shared_library ${PREFIX}/lib${name}.so)
    execute_process(COMMAND nm -D -C --defined-only ${shared_library}
                    OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
    string(FIND "${symbols}" "${exported}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "lib${name}.so does not export ${exported}")
    endif()
    string(FIND "${symbols}" "${hidden}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "lib${name}.so exports ${hidden}, a private part")
    endif()
  endforeach()
  return()
endif()

if(MODE STREQUAL "add_subdirectory")
  build_with_cmake(${consumers}/add_subdirectory -DOMBRIX_SOURCE_DIR=${SOURCE_DIR})
else()
  set(prefix ${WORK_DIR}/prefix)
  if(PREFIX)
    set(prefix ${PREFIX})
  else()
    execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                    COMMAND_ERROR_IS_FATAL ANY OUTPUT_QUIET)
  endif()
  if(MODE STREQUAL "find_package")
    # The core alone configures and builds where the kit's dependencies cannot be found ...
    build_with_cmake(${consumers}/find_package -DCMAKE_PREFIX_PATH=${prefix} ${without_kit_dependencies})
    # ... where the HostKit component is reported missing, naming what it lacks ...
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${consumers}/find_package -B ${WORK_DIR}/kit_lacking
        -G Ninja -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_PREFIX_PATH=${prefix}
        -DOMBRIX_CONSUMER_KIT=ON ${without_kit_dependencies}
      RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT failed OR NOT output MATCHES "the HostKit component needs SQLite3")
      message(FATAL_ERROR "HostKit without SQLite was not reported missing:\n${output}")
    endif()
    # ... and the kit consumer finds it with its dependencies.
    file(REMOVE_RECURSE ${WORK_DIR}/build)
    build_with_cmake(${consumers}/find_package -DCMAKE_PREFIX_PATH=${prefix} -DOMBRIX_CONSUMER_KIT=ON)
  elseif(MODE STREQUAL "pkg_config")
    file(GLOB_RECURSE pc_files ${prefix}/*.pc)
    list(GET pc_files 0 pc_file)
    get_filename_component(pc_dir ${pc_file} DIRECTORY)
    set(ENV{PKG_CONFIG_PATH} ${pc_dir})
    # A shared build is found at run time where the prefix put it.
    file(GLOB_RECURSE core_library ${prefix}/libombrix_core.*)
    list(GET core_library 0 core_library)
    get_filename_component(library_dir ${core_library} DIRECTORY)
    set(ENV{LD_LIBRARY_PATH} ${library_dir})
    set(binaries ${WORK_DIR})
    foreach(kind IN ITEMS core hostkit)
      execute_process(COMMAND pkg-config --cflags --libs ombrix-${kind}
                      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
      message(STATUS "pkg-config --cflags --libs ombrix-${kind}: ${flags}")
      if(kind STREQUAL "core" AND flags MATCHES "-lsqlite3|-lz( |$)|-lcurl")
        message(FATAL_ERROR "ombrix-core asks for the kit's dependencies: ${flags}")
      endif()
      separate_arguments(flags UNIX_COMMAND "${flags}")
      string(REPLACE "hostkit" "kit" program ${kind}_consumer)
      run(${CXX_COMPILER} -std=c++20 ${programs}/${program}.cpp ${flags} -o ${binaries}/${program})
    endforeach()
  else()
    message(FATAL_ERROR "MODE must be find_package, pkg_config, add_subdirectory or shared_library, not '${MODE}'")
  endif()
endif()

run(${binaries}/core_consumer)
run(${binaries}/kit_consumer)
