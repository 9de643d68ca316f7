# SPDX-License-Identifier: GPL-3.0-or-later
# Call check: no library below app reaches the application through a global. The application
# (src/app) hands each window what it needs when it makes it, and the windows and the menu bar
# report upward with signals; so no source under src/ below app calls App(), Application(),
# AppPreferences() or a static hook table (SomethingHooks::Installed()). Run with
#   cmake -DSOURCE_DIR=<repository> -P scripts/check-upward-calls.cmake
# The layer order itself is in cmake/TavlinLayers.cmake.
include(${SOURCE_DIR}/cmake/TavlinLayers.cmake)

# What a call through a global looks like, after the comments are taken off the line.
set(calls
  "(^|[^A-Za-z0-9_:.>])App[ \t]*\\([ \t]*\\)"
  "(^|[^A-Za-z0-9_:.>])Application[ \t]*\\([ \t]*\\)"
  "(^|[^A-Za-z0-9_])AppPreferences[ \t]*\\("
  "(^|[^A-Za-z0-9_])[A-Za-z0-9_]*Hooks[ \t]*::[ \t]*Installed[ \t]*\\(")
list(JOIN calls "|" any)

set(violations)
set(checked 0)
foreach(sub IN LISTS TAVLIN_SUBSYSTEMS)
  if(NOT TAVLIN_RANK_${sub} LESS TAVLIN_RANK_app)
    continue()
  endif()
  file(GLOB_RECURSE files ${SOURCE_DIR}/src/${sub}/*.h ${SOURCE_DIR}/src/${sub}/*.cpp)
  foreach(file IN LISTS files)
    math(EXPR checked "${checked} + 1")
    file(READ ${file} text)
    if(NOT text MATCHES "${any}")
      continue()
    endif()
    # One list element per line: what CMake would read as list syntax is masked first.
    string(REPLACE ";" "<semicolon>" text "${text}")
    string(REPLACE "[" "<open>" text "${text}")
    string(REPLACE "]" "<close>" text "${text}")
    string(REPLACE "\\" "<backslash>" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      string(REGEX REPLACE "//.*$" "" code "${line}")
      foreach(call IN LISTS calls)
        if(code MATCHES "${call}")
          string(STRIP "${code}" code)
          list(APPEND violations
               "${shown}:${number}: ${sub} reaches the application through a global: ${code}")
          break()
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(violations)
  list(LENGTH violations count)
  foreach(v IN LISTS violations)
    # The line as written.
    string(REPLACE "<semicolon>" ";" v "${v}")
    string(REPLACE "<open>" "[" v "${v}")
    string(REPLACE "<close>" "]" v "${v}")
    string(REPLACE "<backslash>" "\\" v "${v}")
    message("${v}")
  endforeach()
  message(FATAL_ERROR "${count} call(s) from below app reach the application through a global; "
                      "hand the window what it needs when app makes it, or report with a signal")
endif()
message("No library below app calls App(), Application(), AppPreferences() or a static hook "
        "table (${checked} files)")
