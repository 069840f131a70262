# The layer checks. The system code is a stack of targets in the order of
# QUORIN_FOLDERS: a target links only targets below it, and a folder's sources
# include only headers of folders its target links.
#
# quorin_check_layers(<folder>...): the folders bottom first, each one layer
# of its own: the platform areas in their order first (never linking system
# code, and an area links only the areas before it), then shaders/ and the
# system code. An upward link stops the configuration. The include rule is checked by the
# test `layers_includes` (cmake/CheckIncludes.cmake), so that a new include
# is caught without configuring again.
function(quorin_check_layers)
  get_property(libraries GLOBAL PROPERTY QUORIN_LIBRARIES)
  foreach(target IN LISTS libraries)
    get_target_property(folder ${target} QUORIN_FOLDER)
    set(folder_of_${target} ${folder})
  endforeach()

  # Rank of each listed folder's targets.
  set(rank 0)
  foreach(folder IN LISTS ARGN)
    get_filename_component(folder ${folder} ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${folder})
    math(EXPR rank "${rank} + 1")
    foreach(target IN LISTS libraries)
      if(folder_of_${target} STREQUAL folder)
        set(rank_of_${target} ${rank})
      endif()
    endforeach()
  endforeach()

  set(errors "")
  set(map "")
  foreach(target IN LISTS libraries)
    if(NOT DEFINED rank_of_${target})
      continue()  # tools: build-time programs, above everything
    endif()
    get_target_property(links ${target} LINK_LIBRARIES)
    foreach(dep IN LISTS links)
      if(DEFINED rank_of_${dep})
        # Targets of one platform area may link each other.
        if(rank_of_${dep} GREATER rank_of_${target}
           OR (rank_of_${dep} EQUAL rank_of_${target} AND NOT folder_of_${target} MATCHES "^platform/"))
          string(APPEND errors "  ${target} (${folder_of_${target}}) links ${dep} (${folder_of_${dep}}), which is above it\n")
        endif()
      endif()
    endforeach()

    # The folders whose headers the target may include: its own and those of
    # everything it links, with what those pass on publicly.
    set(reached "")
    set(pending ${links})
    while(pending)
      list(POP_FRONT pending dep)
      if(DEFINED folder_of_${dep} AND NOT dep IN_LIST reached)
        list(APPEND reached ${dep})
        get_target_property(passed ${dep} INTERFACE_LINK_LIBRARIES)
        if(passed)
          list(APPEND pending ${passed})
        endif()
      endif()
    endwhile()
    set(allowed ${folder_of_${target}})
    foreach(dep IN LISTS reached)
      list(APPEND allowed ${folder_of_${dep}})
    endforeach()
    list(JOIN allowed " " allowed)
    string(APPEND map "${allowed}\n")
  endforeach()

  if(errors)
    message(FATAL_ERROR "Upward links between the system targets:\n${errors}"
      "Each target links only targets below it (the order of QUORIN_PLATFORM_AREAS, then QUORIN_FOLDERS).")
  endif()
  set(map_file ${PROJECT_BINARY_DIR}/layers/include_rules.txt)
  file(WRITE ${map_file} "${map}")
  if(BUILD_TESTING)
    add_test(NAME layers_includes
             COMMAND ${CMAKE_COMMAND} -DRULES=${map_file} -DROOT=${PROJECT_SOURCE_DIR}
                     -P ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake)
    set_tests_properties(layers_includes PROPERTIES LABELS unit)
  endif()
endfunction()
