# Runs a copy check program at its default extents with its address space
# capped at LIMIT_KB kilobytes, and checks that it ends with the out-of-memory
# end in the first rank-4 case: exit status 1, one line on standard error
# naming the place and the 400000000 bytes of one of that case's arrays with
# the system's text, and standard output cut off after that case's header;
# with both streams in one pipe, that line comes after the header.
#   cmake -DPROGRAM=<exe> -DLIMIT_KB=<n> -P out_of_memory.cmake
execute_process(COMMAND sh -c "ulimit -v ${LIMIT_KB} && exec \"$0\"" ${PROGRAM}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
set(failed FALSE)
if(NOT status STREQUAL "1")
  message(SEND_ERROR "exit status ${status}, expected 1")
  set(failed TRUE)
endif()
if(NOT err MATCHES "^[^\n]+:[0-9]+: in [^\n]+: Error allocating 400000000 bytes: Cannot allocate memory\n$")
  message(SEND_ERROR "standard error is not the out-of-memory line:\n${err}")
  set(failed TRUE)
endif()
if(NOT out MATCHES "\n   checking sp_r3d \\.\\.\\.\n   passed\n   Timing: [^\n]+\n\n   checking sp_r4d \\.\\.\\.\n$")
  message(SEND_ERROR "standard output does not end with the header of sp_r4d:\n${out}")
  set(failed TRUE)
endif()
execute_process(COMMAND sh -c "ulimit -v ${LIMIT_KB} && exec \"$0\" 2>&1" ${PROGRAM} OUTPUT_VARIABLE merged)
if(NOT merged MATCHES "\n   checking sp_r4d \\.\\.\\.\n[^\n]+: Error allocating 400000000 bytes: [^\n]+\n$")
  message(SEND_ERROR "merged with standard error, standard output does not end with the header of sp_r4d and "
                     "the out-of-memory line:\n${merged}")
  set(failed TRUE)
endif()
if(failed)
  message(FATAL_ERROR "${PROGRAM}: out-of-memory test failed")
endif()
