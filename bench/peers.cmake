# Peers: GetTables and GetRecordAttributesByRef calls over HTTP through the
# typed road, a gSOAP client generated here from peers/peers.wsdl, and libcurl
# with pugixml; peers/run_peers.py builds it, starts nginx and runs it.
if(TARGET hvxtkKXServiceLayer)
  find_package(CURL QUIET)
  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND)
    pkg_check_modules(GSOAP QUIET IMPORTED_TARGET gsoap++)
  endif()
  find_program(WSDL2H_PROGRAM wsdl2h)
  find_program(SOAPCPP2_PROGRAM soapcpp2)
  find_path(GSOAP_IMPORT_DIR stlvector.h PATHS /usr/share/gsoap/import /usr/local/share/gsoap/import NO_DEFAULT_PATH)

  set(peers_missing "")
  foreach(need CURL_FOUND GSOAP_FOUND WSDL2H_PROGRAM SOAPCPP2_PROGRAM GSOAP_IMPORT_DIR PUGIXML_INCLUDE_DIR
          PUGIXML_LIBRARY)
    if(NOT ${need})
      list(APPEND peers_missing ${need})
    endif()
  endforeach()

  if(peers_missing)
    message(STATUS "hvxPeersBench skipped, not found: ${peers_missing} "
                   "(scripts/install-deps.sh installs gsoap, libgsoap-dev, libcurl4-openssl-dev, libpugixml-dev)")
  else()
    set(peers_dir ${CMAKE_CURRENT_LIST_DIR}/peers)
    set(peers_gen ${CMAKE_CURRENT_BINARY_DIR}/peers_gsoap)
    # All bindings of the WSDL become one proxy, named after the first.
    set(peers_generated ${peers_gen}/soapC.cpp ${peers_gen}/soapBrowseProxy.cpp)
    add_custom_command(
      OUTPUT ${peers_generated} ${peers_gen}/soapBrowseProxy.h ${peers_gen}/soapH.h ${peers_gen}/soapStub.h
             ${peers_gen}/Browse.nsmap
      COMMAND ${CMAKE_COMMAND} -DWSDL2H=${WSDL2H_PROGRAM} -DSOAPCPP2=${SOAPCPP2_PROGRAM}
              -DIMPORT_DIR=${GSOAP_IMPORT_DIR} -DWSDL=${peers_dir}/peers.wsdl -DTYPEMAP=${peers_dir}/typemap.dat
              -DOUT=${peers_gen} -P ${peers_dir}/generate_gsoap.cmake
      DEPENDS ${peers_dir}/peers.wsdl ${peers_dir}/typemap.dat ${peers_dir}/generate_gsoap.cmake
      COMMENT "Generating the gSOAP client of the peer benchmark"
      VERBATIM)
    # Generated code is not held to the project's warning flags.
    set_source_files_properties(${peers_generated} PROPERTIES COMPILE_OPTIONS -w)

    add_executable(hvxPeersBench ${peers_dir}/peers_bench.cpp ${peers_dir}/toolkit_client.cpp
                   ${peers_dir}/gsoap_client.cpp ${peers_dir}/curl_client.cpp ${peers_generated})
    target_include_directories(hvxPeersBench SYSTEM PRIVATE ${peers_gen} ${PUGIXML_INCLUDE_DIR})
    target_link_libraries(hvxPeersBench PRIVATE hvxtkKXServiceLayer PkgConfig::GSOAP CURL::libcurl
                          ${PUGIXML_LIBRARY} benchmark::benchmark Threads::Threads)
    # libgsoap++ looks up the namespace table the program defines.
    set_target_properties(hvxPeersBench PROPERTIES CXX_VISIBILITY_PRESET default)
  endif()
endif()
