# The check that every target links intro_flags (cmake/intro_flags.cmake), run at the
# end of every configuration, here on a fixture project that leaves its top folder
# early as the browser, Windows and fuzz builds do: a library without intro_flags
# stops the configuration, which names it; with every library linked it goes on.
foreach(case
    "forgotten|ON|forgotten does not link intro_flags"
    "all_linked|OFF|Generating done")
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 forget)
  list(GET fields 2 expected)
  add_test(NAME intro_flags_${name}
    COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_SOURCE_DIR}/intro_flags
      -B ${CMAKE_CURRENT_BINARY_DIR}/intro_flags_${name} -G ${CMAKE_GENERATOR}
      -DFORGET=${forget} -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER})
  set_tests_properties(intro_flags_${name} PROPERTIES PASS_REGULAR_EXPRESSION "${expected}")
endforeach()
