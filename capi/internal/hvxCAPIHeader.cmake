# Makes the flat public header from the export rows:
#   cmake -DCOMPILER=<C compiler> -DINTERNAL=<capi/internal> -DTEMPLATE=<.h.in> -DOUTPUT=<header> -P hvxCAPIHeader.cmake
# The C preprocessor expands hvxCAPIDeclare.h once per pass; the results fill
# the template. The header is rewritten only when its text changes, so an
# edit that adds no export rebuilds nothing.

function(hvx_capi_pass pass result)
  execute_process(
    COMMAND ${COMPILER} -E -P -x c -DHVXCAPI_PASS=${pass} -I ${INTERNAL} ${INTERNAL}/hvxCAPIDeclare.h
    OUTPUT_VARIABLE text ERROR_VARIABLE errors RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "expanding the export rows failed:\n${errors}")
  endif()
  # One line per row, without the preprocessor's blank lines and with the
  # spacing a person would write.
  string(REGEX REPLACE "[ \t]+\n" "\n" text "${text}")
  string(REGEX REPLACE "\n\n+" "\n" text "${text}")
  string(REGEX REPLACE "^\n+" "" text "${text}")
  string(REGEX REPLACE "\n+$" "" text "${text}")
  string(REGEX REPLACE "([A-Za-z0-9_]) \\(" "\\1(" text "${text}")
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

hvx_capi_pass(1 HVXCAPI_CXX_HANDLES)
hvx_capi_pass(2 HVXCAPI_C_HANDLES)
hvx_capi_pass(3 declarations)
hvx_capi_pass(4 HVXCAPI_CXX_DECLARATIONS)

# A blank line between the exports of one prefix and the next.
string(REPLACE ";" "<semicolon>" declarations "${declarations}")
string(REPLACE "\n" ";" lines "${declarations}")
set(HVXCAPI_DECLARATIONS "")
set(previous "")
foreach(line IN LISTS lines)
  string(REGEX MATCH "[A-Za-z0-9]+_[A-Za-z0-9_]*\\(" name "${line}")
  string(REGEX REPLACE "_.*" "" prefix "${name}")
  if(NOT previous STREQUAL "" AND NOT prefix STREQUAL previous)
    string(APPEND HVXCAPI_DECLARATIONS "\n")
  endif()
  string(APPEND HVXCAPI_DECLARATIONS "${line}\n")
  set(previous "${prefix}")
endforeach()
string(REPLACE "<semicolon>" ";" HVXCAPI_DECLARATIONS "${HVXCAPI_DECLARATIONS}")
string(REGEX REPLACE "\n$" "" HVXCAPI_DECLARATIONS "${HVXCAPI_DECLARATIONS}")

configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
