# SPDX-License-Identifier: GPL-3.0-or-later
# Call check: no library below app reaches the application. The application (src/app) hands
# each window what it needs when it makes it, and the windows and the menu bar report upward
# with signals. Two checks, run with
#   cmake -DSOURCE_DIR=<repository> -DNM=<nm> -DAPP_LIBRARY=<libtavlin_app.a>
#         -DLOWER_LIBRARIES=<lib1.a,lib2.a,...> -P scripts/check-upward-calls.cmake
# 1. Structure: no library below app needs a symbol that app defines, whatever its name or
#    however it is reached (App(), ::App(), a hook table declared anew below app, ...).
# 2. Text: nothing below app reads the application's properties (qApp->property(...)), nor
#    calls a static hook table (SomethingHooks::Installed()), which a lower library could
#    define itself and app fill in.
# The layer order itself is in cmake/TavlinLayers.cmake.
include(${SOURCE_DIR}/cmake/TavlinLayers.cmake)

set(violations)

# 1. Symbols. Only strong definitions count: inline functions and template instances (weak
# or unique symbols) are defined in every library that uses them.
foreach(var IN ITEMS NM APP_LIBRARY LOWER_LIBRARIES)
  if(NOT ${var})
    message(FATAL_ERROR "check-upward-calls: ${var} is not set")
  endif()
endforeach()
string(REPLACE "," ";" LOWER_LIBRARIES "${LOWER_LIBRARIES}")
execute_process(COMMAND ${NM} --defined-only -g ${APP_LIBRARY}
                OUTPUT_VARIABLE app_symbols RESULT_VARIABLE result ERROR_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "check-upward-calls: ${NM} could not read ${APP_LIBRARY}")
endif()
string(REGEX MATCHALL "[0-9a-fA-F]+ [TDBRGS] [^\n]+" app_symbols "${app_symbols}")
set(defined_by_app)
foreach(line IN LISTS app_symbols)
  string(REGEX REPLACE "^[0-9a-fA-F]+ [TDBRGS] " "" symbol "${line}")
  list(APPEND defined_by_app "${symbol}")
endforeach()
list(LENGTH defined_by_app app_count)
if(app_count EQUAL 0)
  message(FATAL_ERROR "check-upward-calls: no symbol defined in ${APP_LIBRARY}; is it the app library?")
endif()
foreach(symbol IN LISTS defined_by_app)
  set(app_defines_${symbol} 1)
endforeach()

foreach(library IN LISTS LOWER_LIBRARIES)
  execute_process(COMMAND ${NM} -u ${library}
                  OUTPUT_VARIABLE undefined RESULT_VARIABLE result ERROR_QUIET)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "check-upward-calls: ${NM} could not read ${library}")
  endif()
  string(REGEX MATCHALL "[Uw] [^\n]+" undefined "${undefined}")
  get_filename_component(shown ${library} NAME)
  foreach(line IN LISTS undefined)
    string(REGEX REPLACE "^[Uw] " "" symbol "${line}")
    if(app_defines_${symbol})
      execute_process(COMMAND c++filt "${symbol}" OUTPUT_VARIABLE readable
                      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(NOT readable)
        set(readable "${symbol}")
      endif()
      list(APPEND violations "${shown} needs ${readable}, which app defines")
    endif()
  endforeach()
endforeach()

# 2. Text, after the comments are taken off each line.
set(calls
  "(^|[^A-Za-z0-9_])qApp[ \t]*->[ \t]*property[ \t]*\\("
  "(^|[^A-Za-z0-9_])(QCoreApplication|QGuiApplication|QApplication)[ \t]*::[ \t]*instance[ \t]*\\([ \t]*\\)[ \t]*->[ \t]*property[ \t]*\\("
  "(^|[^A-Za-z0-9_])[A-Za-z0-9_]*Hooks[ \t]*::[ \t]*Installed[ \t]*\\(")
list(JOIN calls "|" any)
include(${CMAKE_CURRENT_LIST_DIR}/matching-lines.cmake)
set(checked 0)
foreach(sub IN LISTS TAVLIN_SUBSYSTEMS)
  if(NOT TAVLIN_RANK_${sub} LESS TAVLIN_RANK_app)
    continue()
  endif()
  file(GLOB_RECURSE files ${SOURCE_DIR}/src/${sub}/*.h ${SOURCE_DIR}/src/${sub}/*.cpp)
  list(LENGTH files count)
  math(EXPR checked "${checked} + ${count}")
  tavlin_matching_lines(violations "${any}" ${SOURCE_DIR} ${files})
endforeach()

if(violations)
  list(LENGTH violations count)
  tavlin_print_lines(${violations})
  message(FATAL_ERROR "${count} place(s) below app reach the application; "
                      "hand the window what it needs when app makes it, or report with a signal")
endif()
list(LENGTH LOWER_LIBRARIES library_count)
message("No library below app needs a symbol of app (${app_count} symbols, ${library_count} "
        "libraries), reads application properties or calls a hook table (${checked} files)")
