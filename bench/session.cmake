# Session: one GetTables call listing 1,000 tables through the typed road,
# beside the same exchange written by hand with libcurl and pugixml.
if(TARGET hvxtkKXServiceLayer)
  find_package(CURL QUIET)
  if(CURL_FOUND AND PUGIXML_INCLUDE_DIR AND PUGIXML_LIBRARY)
    add_executable(hvxSessionBench ${CMAKE_CURRENT_LIST_DIR}/session_bench.cpp)
    target_include_directories(hvxSessionBench PRIVATE ${PUGIXML_INCLUDE_DIR})
    target_compile_definitions(hvxSessionBench PRIVATE HVX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    target_include_directories(hvxSessionBench PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    target_link_libraries(hvxSessionBench PRIVATE hvxtkKXServiceLayer CURL::libcurl ${PUGIXML_LIBRARY}
                          benchmark::benchmark Threads::Threads)
  endif()
endif()
