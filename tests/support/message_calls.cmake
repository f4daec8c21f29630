# The compiler checks the arguments of every message call against the row's
# format: the right calls of message_calls.cpp compile, each wrong one fails.
#   cmake -DCXX=<compiler> -DSRC=<src folder> -DCALLS=<message_calls.cpp> -P message_calls.cmake
set(faults 0)
foreach(call RANGE 0 4)
  execute_process(
    COMMAND ${CXX} -std=c++20 -fsyntax-only -Wall -Wextra -I${SRC} -DCALL=${call} ${CALLS}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(call EQUAL 0 AND NOT rc EQUAL 0)
    message("the right calls do not compile:\n${out}")
    math(EXPR faults "${faults} + 1")
  elseif(call GREATER 0 AND rc EQUAL 0)
    message("wrong call ${call} compiles")
    math(EXPR faults "${faults} + 1")
  elseif(call GREATER 0 AND NOT out MATCHES "format")
    message("wrong call ${call} fails for another reason than its format:\n${out}")
    math(EXPR faults "${faults} + 1")
  endif()
endforeach()
if(faults GREATER 0)
  message(FATAL_ERROR "message calls are not checked against their formats")
endif()
