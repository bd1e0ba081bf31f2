# Installation (OMBRIX_INSTALL): the headers, both libraries, the CMake package OmbrixCore (the
# core always, the kit as its HostKit component, each with its own export set so a core-only
# host never loads the kit's dependencies) and the pkg-config files.
set(OMBRIX_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/OmbrixCore)
install(DIRECTORY include/ hostkit/include/ ${OMBRIX_GENERATED_INCLUDE_DIR}/
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS ombrix_core EXPORT OmbrixCoreTargets)
install(TARGETS ombrix_hostkit EXPORT OmbrixCoreHostKitTargets)
foreach(export_set IN ITEMS OmbrixCoreTargets OmbrixCoreHostKitTargets)
  install(EXPORT ${export_set} NAMESPACE Ombrix:: DESTINATION ${OMBRIX_CMAKE_PACKAGE_DIR})
endforeach()
configure_package_config_file(cmake/OmbrixCoreConfig.cmake.in
  ${PROJECT_BINARY_DIR}/OmbrixCoreConfig.cmake INSTALL_DESTINATION ${OMBRIX_CMAKE_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/OmbrixCoreConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/OmbrixCoreConfig.cmake
  ${PROJECT_BINARY_DIR}/OmbrixCoreConfigVersion.cmake DESTINATION ${OMBRIX_CMAKE_PACKAGE_DIR})

# pkg-config files, relocatable (the prefix is found from the .pc file's own place). A static
# library needs the libraries it uses at the host's link, so they are Requires there; a shared
# one carries them itself (Requires.private, for `pkg-config --static`). Neither sets the
# language standard: the host compiles as C++20 or later by its own flags.
set(OMBRIX_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(IS_ABSOLUTE ${OMBRIX_PKGCONFIG_DIR})
  set(OMBRIX_PC_PREFIX ${CMAKE_INSTALL_PREFIX})
else()
  file(RELATIVE_PATH OMBRIX_PC_PREFIX /prefix/${OMBRIX_PKGCONFIG_DIR} /prefix)
  string(REGEX REPLACE "/$" "" OMBRIX_PC_PREFIX "\${pcfiledir}/${OMBRIX_PC_PREFIX}")
endif()
if(OMBRIX_SHARED_LIBRARIES)
  set(OMBRIX_PC_CORE_REQUIRES "Requires.private: icu-uc")
  set(OMBRIX_PC_HOSTKIT_REQUIRES "Requires: ombrix-core\nRequires.private: sqlite3 zlib libcurl")
else()
  set(OMBRIX_PC_CORE_REQUIRES "Requires: icu-uc")
  set(OMBRIX_PC_HOSTKIT_REQUIRES "Requires: ombrix-core sqlite3 zlib libcurl")
endif()
foreach(package IN ITEMS ombrix-core ombrix-hostkit)
  configure_file(cmake/${package}.pc.in ${PROJECT_BINARY_DIR}/${package}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${package}.pc DESTINATION ${OMBRIX_PKGCONFIG_DIR})
endforeach()
