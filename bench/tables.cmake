# GetTables: an answer of 130,000 tables (about 26 MiB) read into typed objects
# (parse in place, CreateOne, release), beside pugixml reading the same
# bytes into plain structures.
if(TARGET hvxtkKXServiceLayer)
  find_path(PUGIXML_INCLUDE_DIR pugixml.hpp)
  find_library(PUGIXML_LIBRARY pugixml)
  if(PUGIXML_INCLUDE_DIR AND PUGIXML_LIBRARY)
    add_executable(hvxTablesBench ${CMAKE_CURRENT_LIST_DIR}/tables_bench.cpp)
    target_include_directories(hvxTablesBench PRIVATE ${PUGIXML_INCLUDE_DIR})
    target_link_libraries(hvxTablesBench PRIVATE hvxtkKXServiceLayer ${PUGIXML_LIBRARY} benchmark::benchmark
                          Threads::Threads)
  endif()
endif()
