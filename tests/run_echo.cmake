# Runs an array check program and compares the parameter echo at the start of
# its standard output with the one that the given settings make; what follows
# the echo (the cases, or a stop right after the echo) is not looked at. Run as
#   cmake -DPROGRAM=<exe> [-DNAME=<word>] [-DARGS=<a;b;...>] [-DLIMIT_KB=<n>]
#         [-DNDIM=<values>] [-DLBOUND=<values>] [-DRANGE=<values>] [-DBOUNDS=<values>]
#         -P run_echo.cmake
# NAME is the word the program is given as its own name (default: its path).
# LIMIT_KB caps the program's address space, so that a run whose settings came
# out at full size ends in the out-of-memory end at once. The echo holds a line
# for each list of values given, in the order ndim, lbound, the four range
# lines (RANGE: a start and an end per dimension), bounds; each value
# right-aligned in 5 columns. The values of a list are separated by commas.
if(NOT DEFINED PROGRAM)
  message(FATAL_ERROR "run_echo.cmake: PROGRAM is not set")
endif()

# Appends to `expected` the line of three blanks, the label and the values
# (a text of comma-separated values), each right-aligned in 5 columns.
function(add_line label values)
  string(REPLACE "," ";" values "${values}")
  set(line "   ${label}")
  foreach(v IN LISTS values)
    string(LENGTH "${v}" n)
    math(EXPR pad "5 - ${n}")
    string(REPEAT " " ${pad} blanks)
    string(APPEND line "${blanks}${v}")
  endforeach()
  set(expected "${expected}${line}\n" PARENT_SCOPE)
endfunction()

set(expected "\nRunning test with params: \n\n")
if(DEFINED NDIM)
  add_line("  ndim: " "${NDIM}")
endif()
if(DEFINED LBOUND)
  add_line("lbound: " "${LBOUND}")
endif()
if(DEFINED RANGE)
  string(REPLACE "," ";" pairs "${RANGE}")
  foreach(d 1 2 3 4)
    list(POP_FRONT pairs first last)
    add_line(" range:  ${d}   " "${first},${last}")
  endforeach()
endif()
if(DEFINED BOUNDS)
  add_line("bounds: " "${BOUNDS}")
endif()
string(APPEND expected "\n")

set(command "exec \"$0\" \"$@\"")
if(DEFINED NAME)
  set(ENV{GANTRO_ECHO_NAME} "${NAME}")
  set(command "exec -a \"$GANTRO_ECHO_NAME\" \"$0\" \"$@\"")
endif()
if(DEFINED LIMIT_KB)
  set(command "ulimit -v ${LIMIT_KB} && ${command}")
endif()
execute_process(COMMAND bash -c "${command}" ${PROGRAM} ${ARGS} OUTPUT_VARIABLE actual ERROR_VARIABLE errors)

string(LENGTH "${expected}" n)
string(SUBSTRING "${actual}" 0 ${n} echo)
if(NOT echo STREQUAL expected)
  message(FATAL_ERROR "${PROGRAM}: the parameter echo differs; expected:\n${expected}\nactual output:\n${actual}\n"
                      "standard error:\n${errors}")
endif()
