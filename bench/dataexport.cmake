# DataExport: a GetRecordAttributesByRef answer of 10,000 values of every kind
# read through the typed road, beside pugixml parsing and walking the same
# answer.
if(TARGET hvxtkKXServiceLayer)
  find_path(PUGIXML_INCLUDE_DIR pugixml.hpp)
  find_library(PUGIXML_LIBRARY pugixml)
  if(PUGIXML_INCLUDE_DIR AND PUGIXML_LIBRARY)
    add_executable(hvxDataExportBench ${CMAKE_CURRENT_LIST_DIR}/dataexport_bench.cpp)
    target_include_directories(hvxDataExportBench PRIVATE ${PUGIXML_INCLUDE_DIR})
    target_link_libraries(hvxDataExportBench PRIVATE hvxtkKXServiceLayer ${PUGIXML_LIBRARY} benchmark::benchmark
                          Threads::Threads)
  endif()
endif()
