# hvx_add_library(<name> [DIRS dir...] [LINKS lib...] [PRIVATE_LINKS lib...])
# One shared library per deliverable; sources are the *.cpp/*.c files of the
# listed folders (the current one by default) and of their internal/
# subfolders. Public headers sit beside the sources; headers under internal/
# are seen by the library itself only, never by its users.
function(hvx_add_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;LINKS;PRIVATE_LINKS" ${ARGN})
  if(NOT ARG_DIRS)
    set(ARG_DIRS ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(sources)
  set(internal_dirs)
  foreach(dir ${ARG_DIRS})
    file(GLOB dir_sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c ${dir}/internal/*.cpp)
    list(APPEND sources ${dir_sources})
    list(APPEND internal_dirs ${dir}/internal)
  endforeach()
  add_library(${name} SHARED ${sources})
  target_include_directories(${name} PUBLIC ${ARG_DIRS} PRIVATE ${internal_dirs})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
endfunction()

# hvx_add_test_suite(<name> LINKS lib... [DIR dir])
# All *.cpp files of the test folder become one GoogleTest program.
function(hvx_add_test_suite name)
  cmake_parse_arguments(ARG "" "DIR" "LINKS" ${ARGN})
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
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
