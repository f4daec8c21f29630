# Fails when a diagnostic is written outside the message catalogue: a string
# literal that begins with ERROR, Warning, WARNING or UIERR, or a call of the
# printers that frame a text without a catalogue row, anywhere in the folder
# libraries but the catalogue (support/messages.def, support/messages.h) and
# the diagnostics module (support/diag.h, support/diag.cpp).
#   cmake -DSRC=<src folder> -P checkmessages.cmake
set(allowed support/messages.def support/messages.h support/diag.h support/diag.cpp)
set(literal "\"(ERROR|Warning|WARNING|UIERR)")
set(printer "(^|[^A-Za-z0-9_])(plerror|fitmsg|vfitmsg|sendmsg)[ \t]*\\(")
file(GLOB_RECURSE files ${SRC}/*.h ${SRC}/*.cpp ${SRC}/*.def)
set(faults 0)
foreach(file IN LISTS files)
  file(RELATIVE_PATH shown ${SRC} ${file})
  list(FIND allowed ${shown} at)
  if(at GREATER -1)
    continue()
  endif()
  file(STRINGS ${file} lines REGEX "${literal}|${printer}")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    message("${shown}: ${line}")
    math(EXPR faults "${faults} + 1")
  endforeach()
endforeach()
if(faults GREATER 0)
  message(FATAL_ERROR "Message texts belong in support/messages.def; print them with say().")
endif()
