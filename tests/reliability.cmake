# Reliability: the bad-asset matrix and the machine's own failures, run against the
# real intro binary; and the scene update alone over a million frames.

add_library(reliability_fixtures STATIC ${CMAKE_CURRENT_SOURCE_DIR}/reliability_fixtures.cpp)
target_link_libraries(reliability_fixtures PRIVATE intro_flags)
target_link_libraries(reliability_fixtures PUBLIC test_support)

# The matrix is one binary; ctest runs it as one test per asset file, so the groups
# can run side by side.
add_executable(reliability_assets_test
  ${CMAKE_CURRENT_SOURCE_DIR}/reliability_assets_test.cpp
  ${PROJECT_SOURCE_DIR}/tools/sanitizer/keep_swrast.cpp)
target_link_libraries(reliability_assets_test PRIVATE intro_flags)
target_link_libraries(reliability_assets_test PRIVATE reliability_fixtures GTest::gtest_main)
add_dependencies(reliability_assets_test intro)
foreach(group colormask:AllAssetsIntact actors kob mask bubble sound)
  string(REPLACE ":" ";" names "${group}")
  list(GET names 0 first)
  set(filter "")
  foreach(name ${names})
    string(APPEND filter "Matrix/BadAsset.*/${name}*:")
  endforeach()
  add_test(NAME reliability_assets_${first}
    COMMAND reliability_assets_test --gtest_filter=${filter}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  intro_test_limits(reliability_assets_${first} 1200)
endforeach()

intro_test(reliability_failures_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/reliability_failures_test.cpp
  TIMEOUT 900)
add_dependencies(reliability_failures_test intro)

intro_test(reliability_long_run_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/reliability_long_run_test.cpp
  LIBS intro_scene recording_raylib
  TIMEOUT 1800)

# The same scene update and invariants by hand, for millions of frames:
#   build/tests/long_run FRAMES
add_executable(long_run ${CMAKE_CURRENT_SOURCE_DIR}/long_run.cpp)
target_link_libraries(long_run PRIVATE intro_flags intro_scene recording_raylib)
