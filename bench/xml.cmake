# XML document layer: parse and print SOAP-shaped answers beside pugixml and
# RapidXML (header-only) in one run.
if(TARGET hvxtkKXServiceLayer)
  find_path(RAPIDXML_INCLUDE_DIR rapidxml/rapidxml.hpp)
  if(PUGIXML_INCLUDE_DIR AND PUGIXML_LIBRARY AND RAPIDXML_INCLUDE_DIR)
    add_executable(hvxXmlBench ${CMAKE_CURRENT_LIST_DIR}/xml_bench.cpp)
    target_include_directories(hvxXmlBench PRIVATE ${PUGIXML_INCLUDE_DIR} ${RAPIDXML_INCLUDE_DIR})
    target_link_libraries(hvxXmlBench PRIVATE hvxtkKXServiceLayer ${PUGIXML_LIBRARY} benchmark::benchmark Threads::Threads)
  endif()
endif()
