# Lists every export the public header declares, for the link check:
#   cmake -DHEADER=<header> -DOUTPUT=<file> -P capi_header_exports.cmake
file(STRINGS ${HEADER} declarations REGEX "^HVXCAPI_API ")
set(rows "")
foreach(declaration IN LISTS declarations)
  string(REGEX MATCH "([A-Za-z0-9_]+)\\(" name "${declaration}")
  string(APPEND rows "HVXCAPI_ROW(${CMAKE_MATCH_1})\n")
endforeach()
file(WRITE ${OUTPUT}.new "${rows}")
configure_file(${OUTPUT}.new ${OUTPUT} COPYONLY)
