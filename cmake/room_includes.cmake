# The rooms of the layer (raylib/*/) are closed: their headers are the layer's alone.
# intro_check_room_includes(DIR) walks every target defined under DIR and makes the
# build of each one but the layer itself depend on a check
# (cmake/check_room_includes.cmake) that lists every header its sources include, as
# its compiler finds them with its own include folders and definitions, and fails
# when one lies in a room: however it is reached, by a relative path or an include
# folder.
set(INTRO_ROOM_CHECK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/check_room_includes.cmake)

function(intro_room_includes_of target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(files)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.(cpp|c)$")
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
      list(APPEND files ${path})
    endif()
  endforeach()
  if(NOT files)
    return()
  endif()
  set(stamp ${CMAKE_BINARY_DIR}/room_includes/${target}.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND}
      "-DCXX=${CMAKE_CXX_COMPILER}" "-DCC=${CMAKE_C_COMPILER}"
      "-DINCLUDES=$<JOIN:$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>,|>"
      "-DDEFINES=$<JOIN:$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>,|>"
      "-DSOURCES=$<JOIN:${files},|>"
      "-DLAYER=${PROJECT_SOURCE_DIR}/raylib" "-DSTAMP=${stamp}"
      -P ${INTRO_ROOM_CHECK_SCRIPT}
    DEPENDS ${files} ${INTRO_ROOM_CHECK_SCRIPT}
    DEPFILE ${stamp}.d
    COMMENT "Checking that ${target} includes no room's header"
    VERBATIM)
  add_custom_target(${target}_room_includes DEPENDS ${stamp})
  add_dependencies(${target} ${target}_room_includes)
endfunction()

function(intro_check_room_includes dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    if(NOT target STREQUAL "raylib")
      intro_room_includes_of(${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    intro_check_room_includes(${subdir})
  endforeach()
endfunction()
