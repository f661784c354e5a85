# Build and install helpers of the toolkit.
#
# hvx_add_library(<name> [DIRS dir...] [LINKS lib...] [PRIVATE_LINKS lib...])
#   One shared library per deliverable. Its sources are the *.cpp/*.c files of
#   the listed folders (the current one by default) and of their internal/
#   subfolders. Public headers sit beside the sources and are seen by the
#   library's users; headers under internal/ are seen by the library itself
#   only. LINKS are the libraries its public headers build on, PRIVATE_LINKS
#   those only its sources need. The library is installed with every header of
#   its folders (internal/ excluded), a pkg-config file <name>.pc and the
#   imported target hvx::<name> of the package file; installed, it finds the
#   libraries it links beside itself.
#
# hvx_install_headers(<library> [ONLY] header...)
#   Installs these headers with <library>, together with the files they include
#   (#include "...") from their own folder, recursively. A relative path is
#   taken from the current source folder; a generated header may be named
#   before it exists. ONLY: these instead of the library's own folders' headers.
#
# hvx_install_package()
#   Writes the install rules of every library added so far: headers, pkg-config
#   files, and the package file for find_package(hvx). Called once, after the
#   last library.
#
# hvx_add_test_suite(<name> LINKS lib... [DIR dir] [ALONE case...])
#   All *.cpp files of the test folder (the current one by default) become one
#   GoogleTest program; ctest runs each of its tests on its own, under the
#   GoogleTest name. A parameterised test names its cases with a name
#   generator (the fourth argument of INSTANTIATE_TEST_SUITE_P). ALONE names
#   cases (Suite.Case) that see what a process sets up once, so they need a
#   process in which no other case ran: each is a ctest test of its own on
#   every system, and passes only when it ran and passed (not skipped).

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(HVX_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/hvx)
set(HVX_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/hvx)
set(HVX_INSTALL_PKGCONFIGDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# Outside libraries the toolkit links, as the package file finds them and as
# pkg-config names them: <link item>|<find_dependency arguments>|<pkg-config
# module, or linker flag when it starts with "-">. A library that is not here
# cannot be installed, unless it is a plain system library linked by name.
set(HVX_OUTSIDE_DEPENDENCIES
  "Boost::locale|Boost COMPONENTS locale|-lboost_locale"
  "OpenSSL::SSL|OpenSSL|libssl"
  "OpenSSL::Crypto|OpenSSL|libcrypto"
  "ZLIB::ZLIB|ZLIB|zlib"
  "Threads::Threads|Threads|-pthread"
  "uuid||uuid"
  "rt||-lrt")
if(WIN32)
  # Windows system libraries, linked by name.
  foreach(system_library rpcrt4 shell32 advapi32 shlwapi dbghelp version ws2_32 winhttp crypt32)
    list(APPEND HVX_OUTSIDE_DEPENDENCIES "${system_library}||-l${system_library}")
  endforeach()
endif()

function(hvx_add_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;LINKS;PRIVATE_LINKS" ${ARGN})
  if(NOT ARG_DIRS)
    set(ARG_DIRS ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(sources)
  set(headers)
  foreach(dir ${ARG_DIRS})
    file(GLOB dir_sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c ${dir}/internal/*.cpp)
    file(GLOB dir_headers CONFIGURE_DEPENDS ${dir}/*.h)
    list(APPEND sources ${dir_sources})
    list(APPEND headers ${dir_headers})
  endforeach()
  add_library(${name} SHARED ${sources})
  foreach(dir ${ARG_DIRS})
    target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${dir}> PRIVATE ${dir}/internal)
  endforeach()
  target_include_directories(${name} INTERFACE $<INSTALL_INTERFACE:${HVX_INSTALL_INCLUDEDIR}>)
  target_link_libraries(${name} PUBLIC ${ARG_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
  set_target_properties(${name} PROPERTIES
    INSTALL_RPATH "$ORIGIN"
    HVX_FOLDER_HEADERS "${headers}"
    HVX_LINKS "${ARG_LINKS}"
    HVX_PRIVATE_LINKS "${ARG_PRIVATE_LINKS}")
  install(TARGETS ${name} EXPORT hvxTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  set_property(GLOBAL APPEND PROPERTY HVX_LIBRARIES ${name})
endfunction()

function(hvx_install_headers library)
  cmake_parse_arguments(ARG "ONLY" "" "" ${ARGN})
  if(ARG_ONLY)
    set_property(TARGET ${library} PROPERTY HVX_FOLDER_HEADERS "")
  endif()
  set(pending)
  foreach(header ${ARG_UNPARSED_ARGUMENTS})
    get_filename_component(header ${header} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND pending ${header})
  endforeach()
  set(found)
  while(pending)
    list(POP_FRONT pending header)
    if(header IN_LIST found)
      continue()
    endif()
    list(APPEND found ${header})
    if(EXISTS ${header})
      get_filename_component(folder ${header} DIRECTORY)
      file(STRINGS ${header} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
      foreach(line ${includes})
        string(REGEX REPLACE ".*\"([^\"]+)\".*" "\\1" included "${line}")
        if(EXISTS ${folder}/${included})
          list(APPEND pending ${folder}/${included})
        endif()
      endforeach()
    endif()
  endwhile()
  set_property(TARGET ${library} APPEND PROPERTY HVX_EXTRA_HEADERS ${found})
endfunction()

# Sorts a library's link items into the lines of its pkg-config file (in the
# caller's scope: <prefix>_REQUIRES, <prefix>_LIBS) and the find_dependency
# arguments of the outside ones (<prefix>_FIND).
function(_hvx_sort_links prefix)
  set(requires)
  set(libs)
  set(finds)
  foreach(item ${ARGN})
    if(item MATCHES "^-")
      continue()  # linker flags of the library's own link
    elseif(TARGET ${item} AND NOT item MATCHES "::")
      list(APPEND requires ${item})  # a library of the toolkit
      continue()
    endif()
    set(known FALSE)
    foreach(row ${HVX_OUTSIDE_DEPENDENCIES})
      string(REPLACE "|" ";" fields "${row}")
      list(GET fields 0 link)
      if(link STREQUAL item)
        list(GET fields 1 find)
        list(GET fields 2 pkg)
        set(known TRUE)
        break()
      endif()
    endforeach()
    if(NOT known AND item MATCHES "^[A-Za-z0-9_]+$")
      # A plain system library (rpcrt4, ws2_32, dl, ...): linked by name.
      set(find "")
      set(pkg "-l${item}")
    elseif(NOT known)
      message(FATAL_ERROR "${item}: add it to HVX_OUTSIDE_DEPENDENCIES in cmake/hvx.cmake")
    endif()
    if(pkg MATCHES "^-")
      list(APPEND libs ${pkg})
    else()
      list(APPEND requires ${pkg})
    endif()
    if(find)
      list(APPEND finds "${find}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES requires)
  list(REMOVE_DUPLICATES libs)
  string(REPLACE ";" " " requires "${requires}")
  string(REPLACE ";" " " libs "${libs}")
  set(${prefix}_REQUIRES "${requires}" PARENT_SCOPE)
  set(${prefix}_LIBS "${libs}" PARENT_SCOPE)
  set(${prefix}_FIND "${finds}" PARENT_SCOPE)
endfunction()

function(hvx_install_package)
  get_property(libraries GLOBAL PROPERTY HVX_LIBRARIES)
  # The pkg-config files find the prefix from their own place, so the
  # installed tree may be moved or installed with --prefix.
  file(RELATIVE_PATH to_prefix ${CMAKE_INSTALL_PREFIX}/${HVX_INSTALL_PKGCONFIGDIR} ${CMAKE_INSTALL_PREFIX})
  string(REGEX REPLACE "/$" "" to_prefix "${to_prefix}")
  set(find_dependencies)
  foreach(library ${libraries})
    get_target_property(folder_headers ${library} HVX_FOLDER_HEADERS)
    get_target_property(extra_headers ${library} HVX_EXTRA_HEADERS)
    set(headers ${folder_headers})
    if(extra_headers)
      list(APPEND headers ${extra_headers})
    endif()
    install(FILES ${headers} DESTINATION ${HVX_INSTALL_INCLUDEDIR})

    get_target_property(links ${library} HVX_LINKS)
    get_target_property(private_links ${library} HVX_PRIVATE_LINKS)
    _hvx_sort_links(public ${links})
    _hvx_sort_links(private ${private_links})
    list(APPEND find_dependencies ${public_FIND})
    string(STRIP "-L\${libdir} -l${library} ${public_LIBS}" libs)
    set(pc ${PROJECT_BINARY_DIR}/pkgconfig/${library}.pc)
    file(CONFIGURE OUTPUT ${pc} @ONLY CONTENT [[
prefix=${pcfiledir}/@to_prefix@
libdir=${prefix}/@CMAKE_INSTALL_LIBDIR@
includedir=${prefix}/@HVX_INSTALL_INCLUDEDIR@

Name: @library@
Description: @PROJECT_NAME@ toolkit library @library@
Version: @PROJECT_VERSION@
Requires: @public_REQUIRES@
Requires.private: @private_REQUIRES@
Libs: @libs@
Libs.private: @private_LIBS@
Cflags: -I${includedir}
]])
    install(FILES ${pc} DESTINATION ${HVX_INSTALL_PKGCONFIGDIR})
  endforeach()

  # What a public header needs from outside is found again by the package file.
  list(REMOVE_DUPLICATES find_dependencies)
  set(HVX_FIND_DEPENDENCIES "")
  foreach(find ${find_dependencies})
    string(APPEND HVX_FIND_DEPENDENCIES "find_dependency(${find})\n")
  endforeach()
  install(EXPORT hvxTargets NAMESPACE hvx:: DESTINATION ${HVX_INSTALL_CMAKEDIR})
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/hvxConfig.cmake.in
    ${PROJECT_BINARY_DIR}/cmake/hvxConfig.cmake INSTALL_DESTINATION ${HVX_INSTALL_CMAKEDIR})
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/cmake/hvxConfigVersion.cmake
    COMPATIBILITY SameMinorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/cmake/hvxConfig.cmake ${PROJECT_BINARY_DIR}/cmake/hvxConfigVersion.cmake
    DESTINATION ${HVX_INSTALL_CMAKEDIR})
endfunction()

function(hvx_add_test_suite name)
  cmake_parse_arguments(ARG "" "DIR" "LINKS;ALONE" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    HVX_TEST_DATA_DIR="${ARG_DIR}"
    HVX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    HVX_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # Each test writes a GoogleTest report into <build>/gtest-reports, from
  # which scripts/list-skipped.py lists the skipped cases with their reasons:
  # ctest counts a skip as a pass. The path is relative to the test's working
  # folder: a Windows program takes no path of the build machine as absolute.
  file(RELATIVE_PATH reports ${CMAKE_CURRENT_BINARY_DIR} ${CMAKE_BINARY_DIR}/gtest-reports)
  foreach(case ${ARG_ALONE})
    add_test(NAME ${case} COMMAND ${name} --gtest_filter=${case} --gtest_output=xml:${reports}/${case}.xml)
    # A skip, or a name that matches no case, passes no test.
    set_tests_properties(${case} PROPERTIES TIMEOUT 300 PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] 1 test\\.")
  endforeach()
  set(others "*")
  if(ARG_ALONE)
    string(REPLACE ";" ":" alone "${ARG_ALONE}")
    set(others "*-${alone}")
  endif()
  if(WIN32)
    # Under Wine every process start costs seconds: the program runs all its
    # other cases in one process and ctest reports the program
    # (--gtest_filter picks cases when it is run by hand).
    add_test(NAME ${name} COMMAND ${name} --gtest_filter=${others} --gtest_output=xml:${reports}/${name}.xml)
    set_tests_properties(${name} PROPERTIES TIMEOUT 1800)
    return()
  endif()
  # The GoogleTest names as they are, so that ctest -R and --gtest_filter agree
  # and no printed parameter value lands in a test name.
  gtest_discover_tests(${name} NO_PRETTY_VALUES TEST_FILTER ${others} DISCOVERY_TIMEOUT 60
    XML_OUTPUT_DIR ${CMAKE_BINARY_DIR}/gtest-reports PROPERTIES TIMEOUT 300)
endfunction()
