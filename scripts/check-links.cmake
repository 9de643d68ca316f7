# SPDX-License-Identifier: GPL-3.0-or-later
# Link check: a library links no Qt module beyond those allowed. Run with
#   cmake -DLIBRARY=<name> -DLINKS=<a|b|...> -DALLOWED=<Core|Gui|...> -P scripts/check-links.cmake
# LINKS is everything the library links, directly or not (cmake/TavlinLinks.cmake), "|"-joined.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" links "${LINKS}")
string(REPLACE "|" ";" allowed "${ALLOWED}")
set(violations)
foreach(link IN LISTS links)
  # A Qt target (Qt6::Widgets) or a plain Qt library (libQt6Widgets.so.6, -lQt6Widgets).
  set(module "")
  if(link MATCHES "^Qt6?::([A-Za-z]+)$")
    set(module ${CMAKE_MATCH_1})
  elseif(link MATCHES "Qt6([A-Za-z]+)(\\.so|$)")
    set(module ${CMAKE_MATCH_1})
  endif()
  if(module AND NOT module IN_LIST allowed)
    list(APPEND violations "${link}")
  endif()
endforeach()
list(JOIN allowed ", " shown)
if(violations)
  list(JOIN violations ", " found)
  message(FATAL_ERROR "${LIBRARY} links ${found}; it may link the Qt modules ${shown} only")
endif()
list(LENGTH links count)
message("${LIBRARY} links ${count} targets and libraries, of Qt only ${shown}")
