# Builds the example in examples/ as a project of its own, using gantro in one
# of four ways, and runs it:
#   install       gantro installed into a fresh prefix, found by find_package
#   build-tree    gantro found by find_package in its build tree
#   subdirectory  gantro's sources built with the project (add_subdirectory),
#                 with GoogleTest and Google Benchmark out of reach and no
#                 build type given; the project's whole build and install
#                 then hold no check program
#   subdirectory-checks  the same with GANTRO_BUILD_CHECKS=ON: the project's
#                 install holds the check programs too
# Run as
#   cmake -DMODE=<mode> -DSOURCE=<gantro sources> -DBUILD=<gantro build tree>
#         -DWORK=<scratch directory of the test's own> -DCXX=<C++ compiler> [-DBUILD_TYPE=<type>]
#         -DEXPECTED=<expected output> -P consumer.cmake
foreach(var MODE SOURCE BUILD WORK CXX EXPECTED)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "consumer.cmake: ${var} is not set")
  endif()
endforeach()

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${out}")
  endif()
endfunction()

function(cached name out)
  file(STRINGS ${WORK}/build/CMakeCache.txt line REGEX "^${name}:[A-Z]+=")
  string(REGEX REPLACE "^[^=]*=" "" value "${line}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
set(configure ${CMAKE_COMMAND} -S ${SOURCE}/examples -B ${WORK}/build -DCMAKE_CXX_COMPILER=${CXX}
              -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)

# The check programs' names, from gantro's own build.
file(STRINGS ${BUILD}/check_programs.txt probes)
list(TRANSFORM probes PREPEND bin/)

# Checks what an install into <prefix> holds: the headers, the library and the
# package files always; the check programs exactly when <with_checks>. Sets
# package_dir to the directory of the package files.
function(check_installed prefix with_checks)
  foreach(file include/gantro/gantro.hpp include/gantro/stop.hpp)
    if(NOT EXISTS ${prefix}/${file})
      message(FATAL_ERROR "not installed: ${file}")
    endif()
  endforeach()
  foreach(file ${probes})
    if(with_checks AND NOT EXISTS ${prefix}/${file})
      message(FATAL_ERROR "not installed: ${file}")
    elseif(NOT with_checks AND EXISTS ${prefix}/${file})
      message(FATAL_ERROR "installed without being asked for: ${file}")
    endif()
  endforeach()
  foreach(name libgantro.a gantroConfig.cmake gantroConfigVersion.cmake gantroTargets.cmake)
    file(GLOB_RECURSE found ${prefix}/${name})
    if(NOT found)
      message(FATAL_ERROR "not installed: ${name}")
    endif()
  endforeach()
  get_filename_component(dir ${found} DIRECTORY)
  set(package_dir ${dir} PARENT_SCOPE)
endfunction()

if(MODE STREQUAL "install")
  set(prefix ${WORK}/prefix)
  # cmake --install writes the list of the files it installed to the build
  # tree's install_manifest.txt, which is not the test's own: the file is put
  # back as it was (or removed, when there was none) before anything else.
  set(manifest ${BUILD}/install_manifest.txt)
  set(saved_manifest ${WORK}/install_manifest.txt)
  file(MAKE_DIRECTORY ${WORK})
  if(EXISTS ${manifest})
    file(COPY_FILE ${manifest} ${saved_manifest})
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(EXISTS ${saved_manifest})
    file(RENAME ${saved_manifest} ${manifest})
  else()
    file(REMOVE ${manifest})
  endif()
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${status}):\n${out}")
  endif()
  check_installed(${prefix} TRUE)
  run("configure" ${configure} -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DCMAKE_PREFIX_PATH=${prefix})
elseif(MODE STREQUAL "build-tree")
  set(package_dir ${BUILD})
  run("configure" ${configure} -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -Dgantro_DIR=${package_dir})
elseif(MODE MATCHES "^subdirectory(-checks)?$")
  set(with_checks FALSE)
  set(checks_option)
  if(MODE STREQUAL "subdirectory-checks")
    set(with_checks TRUE)
    set(checks_option -DGANTRO_BUILD_CHECKS=ON)
  endif()
  run("configure" ${configure} -DGANTRO_SOURCE_TREE=${SOURCE} ${checks_option}
      -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)
  cached(CMAKE_BUILD_TYPE build_type)
  if(NOT build_type STREQUAL "")
    message(FATAL_ERROR "gantro set the enclosing project's build type to '${build_type}'")
  endif()
  # The project's whole build and its install.
  run("build" ${CMAKE_COMMAND} --build ${WORK}/build --parallel 8)
  file(GLOB_RECURSE built_probes ${WORK}/build/probe_*)
  list(FILTER built_probes EXCLUDE REGEX "/CMakeFiles/")
  if(with_checks AND NOT built_probes)
    message(FATAL_ERROR "GANTRO_BUILD_CHECKS=ON built no check program")
  elseif(NOT with_checks AND built_probes)
    message(FATAL_ERROR "check programs built without being asked for: ${built_probes}")
  endif()
  run("cmake --install" ${CMAKE_COMMAND} --install ${WORK}/build --prefix ${WORK}/prefix)
  check_installed(${WORK}/prefix ${with_checks})
  unset(package_dir)
else()
  message(FATAL_ERROR "consumer.cmake: MODE must be install, build-tree, subdirectory or subdirectory-checks, not '${MODE}'")
endif()

if(DEFINED package_dir)
  cached(gantro_DIR dir)
  if(NOT dir STREQUAL package_dir)
    message(FATAL_ERROR "find_package took gantro from '${dir}', not from ${package_dir}")
  endif()
endif()

run("build" ${CMAKE_COMMAND} --build ${WORK}/build --target example --parallel 8)

set(PROGRAM ${WORK}/build/example)
set(ACTUAL ${WORK}/example.actual)
unset(ARGS)
unset(EXIT_CODE)
include(${CMAKE_CURRENT_LIST_DIR}/run_program.cmake)
# Passed: the scratch directory goes (a failed run leaves it for inspection;
# the next run starts by removing it).
file(REMOVE_RECURSE ${WORK})
