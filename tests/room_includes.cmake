# The check that keeps the rooms closed (cmake/room_includes.cmake), run by the build
# on every target outside the layer, here on fixtures: a room's header reached by a
# relative path, or through an include folder that holds the layer, fails it; raylib.h,
# the tools interface and a unit's header pass.
foreach(case
    "by_relative_path|-|internal header [^\n]*raylib/gfx/gl_state.h"
    "by_include_folder|${PROJECT_SOURCE_DIR}/raylib|internal header [^\n]*raylib/audio/audio.h"
    "public_only|-|")
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 extra)
  list(GET fields 2 expected)
  set(includes ${PROJECT_SOURCE_DIR}/raylib/include ${PROJECT_SOURCE_DIR}/units/ogg_decode/include)
  if(NOT extra STREQUAL "-")
    list(APPEND includes ${extra})
  endif()
  list(JOIN includes "|" includes)
  add_test(NAME room_includes_${name}
    COMMAND ${CMAKE_COMMAND} "-DCXX=${CMAKE_CXX_COMPILER}" "-DCC=${CMAKE_C_COMPILER}"
      "-DINCLUDES=${includes}" "-DSOURCES=${CMAKE_CURRENT_SOURCE_DIR}/room_includes/${name}.cpp"
      "-DLAYER=${PROJECT_SOURCE_DIR}/raylib" -P ${PROJECT_SOURCE_DIR}/cmake/check_room_includes.cmake)
  if(expected)
    # It must fail, and for the header it names (not for a fixture that fails to compile).
    set_tests_properties(room_includes_${name} PROPERTIES PASS_REGULAR_EXPRESSION "${expected}")
  endif()
endforeach()
