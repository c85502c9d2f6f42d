# Runs two check programs on the same command lines and fails when their
# reports differ, Timing values aside, or when their help texts differ in
# anything but the program's name on the usage line. Run as
#   cmake -DFIRST=<exe> -DSECOND=<exe> -P compare_twins.cmake
function(report exe out)
  execute_process(COMMAND ${exe} ${ARGN} OUTPUT_VARIABLE text RESULT_VARIABLE status)
  string(REGEX REPLACE "Timing: [^\n]*" "Timing:" text "${text}")
  set(${out} "${status}\n${text}" PARENT_SCOPE)
endfunction()

get_filename_component(first_name ${FIRST} NAME)
get_filename_component(second_name ${SECOND} NAME)
foreach(args "--dims;4,3,2,1;--lbound;0,-1,5,1" "--dims;2,2,-1,2;--range;1,2,3,4,5,6,7,8" "-h")
  report(${FIRST} a ${args})
  report(${SECOND} b ${args})
  string(REPLACE "./${second_name}.x" "./${first_name}.x" b "${b}")
  if(NOT a STREQUAL b)
    message(FATAL_ERROR "${first_name} and ${second_name} differ on '${args}':\n${a}\n---\n${b}")
  endif()
endforeach()
