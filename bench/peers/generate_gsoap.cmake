# Runs wsdl2h and soapcpp2 for the peer benchmark (cmake -P), showing their
# chatter only when they fail.
#   -DWSDL2H=... -DSOAPCPP2=... -DIMPORT_DIR=... -DWSDL=... -DTYPEMAP=... -DOUT=<folder>
file(MAKE_DIRECTORY ${OUT})
foreach(step wsdl2h soapcpp2)
  if(step STREQUAL "wsdl2h")
    set(command ${WSDL2H} -t ${TYPEMAP} -o ${OUT}/peers.h ${WSDL})
  else()
    set(command ${SOAPCPP2} -C -j -x -L -d ${OUT} -I${IMPORT_DIR} ${OUT}/peers.h)
  endif()
  execute_process(COMMAND ${command} WORKING_DIRECTORY ${OUT} RESULT_VARIABLE status OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${step} failed:\n${output}")
  endif()
endforeach()
