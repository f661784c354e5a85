# Digests, CRC-32 and Base64 of hvxCrypto beside OpenSSL and zlib in one run.
if(TARGET hvxCrypto)
  find_package(OpenSSL REQUIRED)
  find_package(ZLIB REQUIRED)
  add_executable(hvxCryptoBench ${CMAKE_CURRENT_LIST_DIR}/crypto_bench.cpp)
  target_link_libraries(hvxCryptoBench PRIVATE hvxCrypto OpenSSL::Crypto ZLIB::ZLIB benchmark::benchmark Threads::Threads)
endif()
