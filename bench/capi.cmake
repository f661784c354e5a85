# Flat C interface: one Browse_GetTables call made from C++ through the C
# header; capi_ctypes_bench.py runs it beside the same call through ctypes
# against one fixture server.
if(TARGET hvxtkKXServiceLayerCAPI)
  add_executable(hvxCAPIBench ${CMAKE_CURRENT_LIST_DIR}/capi_bench.cpp)
  target_link_libraries(hvxCAPIBench PRIVATE hvxtkKXServiceLayerCAPI benchmark::benchmark Threads::Threads)
endif()
