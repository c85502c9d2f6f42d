# Compares the C++ block of the README with the example program that the
# suite builds, so that the README shows only code that compiles.
# Run as cmake -DREADME=<README.md> -DEXAMPLE=<example.cpp> -P readme_example.cmake
file(READ ${README} readme)
file(READ ${EXAMPLE} example)
string(FIND "${readme}" "```cpp\n" start)
if(start EQUAL -1)
  message(FATAL_ERROR "${README} has no C++ block")
endif()
math(EXPR start "${start} + 7")
string(SUBSTRING "${readme}" ${start} -1 rest)
string(FIND "${rest}" "```" end)
string(SUBSTRING "${rest}" 0 ${end} block)
if(NOT block STREQUAL example)
  # The block goes to a file only for the diff, in the test's working
  # directory (no other test writes that name), and is removed after it.
  set(block_file ${CMAKE_CURRENT_BINARY_DIR}/readme_block.cpp)
  file(WRITE ${block_file} "${block}")
  execute_process(COMMAND diff -u ${EXAMPLE} ${block_file} OUTPUT_VARIABLE diff)
  file(REMOVE ${block_file})
  message(FATAL_ERROR "the C++ block of ${README} differs from ${EXAMPLE}:\n${diff}")
endif()
