# SPDX-License-Identifier: GPL-3.0-or-later
# The layers of the program, lowest first. A library may use the libraries of the layers below
# its own only: never one above it, nor one beside it in its own layer ("a/b/c" are siblings).
# The build, the link check below and the include check run by ./test all read this one list.
set(TAVLIN_LAYERS framework document controls appkit listwindow/printing/help app)

# TAVLIN_SUBSYSTEMS: every library, lowest first; TAVLIN_RANK_<name>: the index of its layer.
set(TAVLIN_SUBSYSTEMS)
set(_tavlin_rank 0)
foreach(_tavlin_layer IN LISTS TAVLIN_LAYERS)
  string(REPLACE "/" ";" _tavlin_members "${_tavlin_layer}")
  foreach(_tavlin_member IN LISTS _tavlin_members)
    list(APPEND TAVLIN_SUBSYSTEMS ${_tavlin_member})
    set(TAVLIN_RANK_${_tavlin_member} ${_tavlin_rank})
  endforeach()
  math(EXPR _tavlin_rank "${_tavlin_rank} + 1")
endforeach()

# Fails the configuration when a library links one of its own layer or of a layer above.
function(tavlin_check_links)
  foreach(sub IN LISTS TAVLIN_SUBSYSTEMS)
    if(NOT TARGET tavlin_${sub})
      continue()
    endif()
    get_target_property(deps tavlin_${sub} LINK_LIBRARIES)
    foreach(dep IN LISTS deps)
      # The match is read in an if() of its own: ${CMAKE_MATCH_1} in the same condition would
      # still hold the previous match.
      if(NOT dep MATCHES "^tavlin_(.+)$")
        continue()
      endif()
      set(lib ${CMAKE_MATCH_1})
      if(DEFINED TAVLIN_RANK_${lib} AND NOT TAVLIN_RANK_${lib} LESS TAVLIN_RANK_${sub})
        message(FATAL_ERROR "tavlin_${sub} links ${dep}, which is not in a layer below it")
      endif()
    endforeach()
  endforeach()
endfunction()
