# The AVX2 object defines only names of its own. A function that more than one
# object defines as an inline or template function (a weak, COMDAT symbol) is
# kept once by the linker, for every caller: if the copy kept were the AVX2
# object's, AVX2 code would run on processors without AVX2. So every weak
# function of the AVX2 object must lie in its own namespace
# (gantro::detail::avx2, local entities of its functions included) or be one
# of the entry points named *_avx2 that only it defines, and no other member
# of the library may define any of them. One exception: __clang_call_terminate,
# the compiler's own helper that Clang's unoptimised code calls where an
# exception would leave a noexcept function (two calls, the same code for
# every instruction set).
#
# Checked on the library's own AVX2 member and on OBJECTS, the same source
# built without optimisation, where inline functions are emitted on their own
# in every build type (an optimised build inlines most of them).
#   cmake -DNM=<nm> -DARCHIVE=<libgantro.a> -DMEMBER=<name of the AVX2 member>
#         "-DOBJECTS=<object>;..." -P avx2_symbols.cmake
cmake_policy(VERSION 3.25)

# The weak functions (nm type W) that the files in `path` define, as a list of
# <file name>|<symbol> in `out`.
function(weak_functions path out)
  execute_process(COMMAND ${NM} -A --defined-only ${path} OUTPUT_VARIABLE text ERROR_VARIABLE err
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} ${path} failed (${status}): ${err}")
  endif()
  string(REPLACE "\n" ";" lines "${text}")
  set(found)
  foreach(line IN LISTS lines)
    # <archive>:<member>: <address> W <symbol>, or <object>: <address> W <symbol>
    if(line MATCHES "^(.*): *[0-9a-fA-F]* W ([^ ]+)$")
      set(symbol "${CMAKE_MATCH_2}")
      string(REGEX REPLACE "^.*[:/]" "" file "${CMAKE_MATCH_1}")
      list(APPEND found "${file}|${symbol}")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

set(failed FALSE)
# The library's AVX2 member's weak functions, and every other member's.
weak_functions(${ARCHIVE} entries)
set(others)
set(checked)
set(member_found FALSE)
foreach(entry IN LISTS entries)
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 file)
  list(GET entry 1 symbol)
  if(file STREQUAL MEMBER)
    list(APPEND checked "${MEMBER}|${symbol}")
    set(member_found TRUE)
  else()
    list(APPEND others "${symbol}")
  endif()
endforeach()
if(NOT member_found)
  message(SEND_ERROR "${ARCHIVE}: no member ${MEMBER} defining weak functions; is this the AVX2 object?")
  set(failed TRUE)
endif()
foreach(object IN LISTS OBJECTS)
  weak_functions(${object} entries)
  if(NOT entries)
    message(SEND_ERROR "${object}: no weak functions at all; is this the AVX2 object built without optimisation?")
    set(failed TRUE)
  endif()
  foreach(entry IN LISTS entries)
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 1 symbol)
    list(APPEND checked "${object} (unoptimised)|${symbol}")
  endforeach()
endforeach()

foreach(entry IN LISTS checked)
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 what)
  list(GET entry 1 symbol)
  if(symbol STREQUAL "__clang_call_terminate")
    continue()
  endif()
  if(NOT symbol MATCHES "^_ZZ?N6gantro6detail4avx2" AND NOT symbol MATCHES "^_ZN6gantro6detail[0-9]+[a-z0-9_]+_avx2[IE]")
    message(SEND_ERROR "${what} defines ${symbol}, a weak function outside its own names")
    set(failed TRUE)
  endif()
  if(symbol IN_LIST others)
    message(SEND_ERROR "${what} defines ${symbol}, which another member of the library defines too")
    set(failed TRUE)
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "the AVX2 object shares functions with the baseline objects")
endif()
