# Lists every export the public header declares, for the link check:
#   cmake -DHEADER=<header> -DOUTPUT=<file> -P capi_header_exports.cmake
# A C program sees only the exports before the C++ linkage part.
file(READ ${HEADER} header)
string(FIND "${header}" "/* C++ linkage" cxx_part)
if(cxx_part GREATER -1)
  string(SUBSTRING "${header}" 0 ${cxx_part} header)
endif()
file(WRITE ${OUTPUT}.c_part "${header}")
file(STRINGS ${OUTPUT}.c_part declarations REGEX "^HVXCAPI_API ")
set(rows "")
foreach(declaration IN LISTS declarations)
  string(REGEX MATCH "([A-Za-z0-9_]+)\\(" name "${declaration}")
  string(APPEND rows "HVXCAPI_ROW(${CMAKE_MATCH_1})\n")
endforeach()
file(WRITE ${OUTPUT}.new "${rows}")
configure_file(${OUTPUT}.new ${OUTPUT} COPYONLY)
