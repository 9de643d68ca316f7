# SPDX-License-Identifier: GPL-3.0-or-later
# The lines of source files that match a pattern once their // comments are taken off, for the
# checks that read sources (check-upward-calls.cmake, check-test-macros.cmake).

# Appends "<file relative to root>:<line>: <code>" to the list <out> for each matching line.
function(tavlin_matching_lines out pattern root)
  set(found ${${out}})
  foreach(file IN LISTS ARGN)
    file(READ ${file} text)
    if(NOT text MATCHES "${pattern}")
      continue()
    endif()
    # One list element per line: what CMake would read as list syntax is masked first.
    string(REPLACE ";" "<semicolon>" text "${text}")
    string(REPLACE "[" "<open>" text "${text}")
    string(REPLACE "]" "<close>" text "${text}")
    string(REPLACE "\\" "<backslash>" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    file(RELATIVE_PATH shown ${root} ${file})
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      string(REGEX REPLACE "//.*$" "" code "${line}")
      if(code MATCHES "${pattern}")
        string(STRIP "${code}" code)
        list(APPEND found "${shown}:${number}: ${code}")
      endif()
    endforeach()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Prints each entry of the list as its line was written.
function(tavlin_print_lines)
  foreach(v IN LISTS ARGN)
    string(REPLACE "<semicolon>" ";" v "${v}")
    string(REPLACE "<open>" "[" v "${v}")
    string(REPLACE "<close>" "]" v "${v}")
    string(REPLACE "<backslash>" "\\" v "${v}")
    message("${v}")
  endforeach()
endfunction()
