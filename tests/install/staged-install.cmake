# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the program with a data folder other than share (as some distributions configure),
# installs it into a staging folder with DESTDIR, and starts the staged program offscreen far
# enough to see that it finds its help book and pictures there.
#
#   cmake -DSOURCE_DIR=... -DLIBRARIES=... -DGENERATOR=... -DBUILD_TYPE=... -DSANITIZE=...
#         [-DLAUNCHER=...] -P staged-install.cmake

set(datadir "lib/tavlin-data")
string(RANDOM LENGTH 8 tag)
set(scratch "$ENV{TMPDIR}")
if(NOT scratch)
  set(scratch /tmp)
endif()
set(scratch "${scratch}/tavlin-staged-install-${tag}")
set(build "${scratch}/build")
set(stage "${scratch}/stage")
set(prefix "/opt/tavlin")

function(fail text)
  file(REMOVE_RECURSE "${scratch}")
  message(FATAL_ERROR "${text}")
endfunction()

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    fail("${what} failed (${status}):\n${out}\n${err}")
  endif()
endfunction()

set(options -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DTAVLIN_SANITIZE=${SANITIZE}
  -DTAVLIN_SOURCE_DIR=${SOURCE_DIR} -DTAVLIN_LIBRARIES=${LIBRARIES}
  -DCMAKE_INSTALL_PREFIX=${prefix} -DCMAKE_INSTALL_DATADIR=${datadir})
if(LAUNCHER)
  list(APPEND options -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER})
endif()
run("Configuring" ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/install/staged -B ${build} -G ${GENERATOR}
  ${options})
run("Building" ${CMAKE_COMMAND} --build ${build} --parallel 2)
run("Installing" ${CMAKE_COMMAND} -E env DESTDIR=${stage} ${CMAKE_COMMAND} --install ${build})

set(installed "${stage}${prefix}")
foreach(file bin/tavlin ${datadir}/tavlin/helpbook.txt ${datadir}/tavlin/iconPic.pct)
  if(NOT EXISTS "${installed}/${file}")
    fail("Not installed: ${prefix}/${file}")
  endif()
endforeach()
if(EXISTS "${installed}/share/tavlin")
  fail("Installed into share/tavlin although the data folder is ${datadir}")
endif()

# Offscreen, with its own home, so nothing real is touched.
file(MAKE_DIRECTORY "${scratch}/home")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen HOME=${scratch}/home
          XDG_CONFIG_HOME=${scratch}/home/.config XDG_DATA_HOME=${scratch}/home/.local/share
          TAVLIN_TEST_REPORT_RESOURCES=1 ${installed}/bin/tavlin
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT status EQUAL 0)
  fail("The staged program did not find its resources (exit ${status})")
endif()
if(NOT out MATCHES "resources: ${installed}/${datadir}/tavlin\n")
  fail("The staged program did not read its staged resources")
endif()
file(REMOVE_RECURSE "${scratch}")
