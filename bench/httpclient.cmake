# HTTP client: keep-alive POSTs beside libcurl against one local server in one run.
if(TARGET hvxHttpClient)
  find_package(CURL QUIET)
  if(CURL_FOUND)
    add_executable(hvxHttpClientBench ${CMAKE_CURRENT_LIST_DIR}/httpclient_bench.cpp)
    target_include_directories(hvxHttpClientBench PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    target_link_libraries(hvxHttpClientBench PRIVATE hvxHttpClient hvxHttp hvxCore CURL::libcurl
                          benchmark::benchmark Threads::Threads)
  endif()
endif()
