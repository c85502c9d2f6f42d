# Runs a check program and compares its whole standard output with an
# expected file. Run as
#   cmake -DPROGRAM=<exe> -DEXPECTED=<file> -DACTUAL=<file> [-DARGS=<a;b;...>] [-DEXIT_CODE=<n>]
#         [-DEXPECTED_ERR=<file>] [-DEXACT_TIMING=ON] [-DKEEP=<regex>] -P run_program.cmake
# The seconds of a "Timing:" line vary from run to run: on both sides a value
# in the line's layout (12 columns, 6 decimals) is masked, so a line of
# another layout still differs; with EXACT_TIMING (a program on a planted
# clock) nothing is masked. The test fails when the outputs differ, when
# the exit status is not EXIT_CODE (default 0), or when standard error is not
# the text of EXPECTED_ERR (default: nothing). With KEEP only the lines of
# standard output that match the regular expression KEEP are compared, and
# the expected file holds just those. Without KEEP, a program that writes on
# standard error is run a second time with both streams in one pipe, as a log
# or a CI job merges them: its standard output must come first, whole, and
# the text of EXPECTED_ERR after it (a stop flushes standard output before it
# writes its line).
# ACTUAL is a file of the test's own (tests of one program run at the same
# time): it holds the actual output, for inspection, after a run whose output
# differs, and is not there after any other.
foreach(var PROGRAM EXPECTED ACTUAL)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run_program.cmake: ${var} is not set")
  endif()
endforeach()
if(NOT DEFINED EXIT_CODE)
  set(EXIT_CODE 0)
endif()

file(REMOVE ${ACTUAL})
execute_process(COMMAND ${PROGRAM} ${ARGS}
                OUTPUT_VARIABLE actual ERROR_VARIABLE errors RESULT_VARIABLE status)
file(READ ${EXPECTED} expected)

if(DEFINED KEEP)
  # Semicolons would split a line in the list of lines: they stand aside.
  string(REPLACE ";" "<semicolon>" text "${actual}")
  string(REGEX MATCHALL "[^\n]*\n" lines "${text}")
  set(actual "")
  foreach(line IN LISTS lines)
    if(line MATCHES "${KEEP}")
      string(REPLACE "<semicolon>" ";" line "${line}")
      string(APPEND actual "${line}")
    endif()
  endforeach()
endif()

function(mask_timing text out)
  set(d "[0-9]")
  string(REGEX REPLACE "Timing: [ 0-9][ 0-9][ 0-9][ 0-9]${d}\\.${d}${d}${d}${d}${d}${d} sec"
         "Timing: <12 columns> sec" masked "${text}")
  set(${out} "${masked}" PARENT_SCOPE)
endfunction()
if(EXACT_TIMING)
  set(actual_masked "${actual}")
  set(expected_masked "${expected}")
else()
  mask_timing("${actual}" actual_masked)
  mask_timing("${expected}" expected_masked)
endif()

set(failed FALSE)
if(NOT status STREQUAL "${EXIT_CODE}")
  message(SEND_ERROR "exit status ${status}, expected ${EXIT_CODE}")
  set(failed TRUE)
endif()
set(expected_errors "")
if(DEFINED EXPECTED_ERR)
  file(READ ${EXPECTED_ERR} expected_errors)
endif()
if(NOT errors STREQUAL expected_errors)
  message(SEND_ERROR "standard error differs:\n${errors}\nexpected:\n${expected_errors}")
  set(failed TRUE)
endif()
if(NOT actual_masked STREQUAL expected_masked)
  file(WRITE ${ACTUAL} "${actual}")
  execute_process(COMMAND diff -u ${EXPECTED} ${ACTUAL} OUTPUT_VARIABLE diff)
  message(SEND_ERROR "standard output differs from ${EXPECTED} (actual output in ${ACTUAL}):\n${diff}")
  set(failed TRUE)
endif()
if(NOT DEFINED KEEP AND NOT expected_errors STREQUAL "")
  execute_process(COMMAND bash -c "exec \"$0\" \"$@\" 2>&1" ${PROGRAM} ${ARGS} OUTPUT_VARIABLE merged)
  set(expected_merged "${expected}${expected_errors}")
  if(NOT EXACT_TIMING)
    mask_timing("${merged}" merged)
    mask_timing("${expected_merged}" expected_merged)
  endif()
  if(NOT merged STREQUAL expected_merged)
    message(SEND_ERROR "the two streams merged are not standard output followed by standard error:\n${merged}")
    set(failed TRUE)
  endif()
endif()
if(failed)
  message(FATAL_ERROR "${PROGRAM}: output test failed")
endif()
