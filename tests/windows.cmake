# The Windows build's programs under Wine, beside the Linux build: intro.exe as a
# process, intro-capture.exe's frames and sound against intro-capture's. scripts/
# windows.sh builds them into INTRO_WINDOWS_BUILD_DIR; scripts/test.sh runs these
# tests, labelled "windows", in a pass of their own under scripts/with-wine.sh, and
# leaves them out of the other passes.
set(INTRO_WINDOWS_BUILD_DIR ${PROJECT_SOURCE_DIR}/build-windows CACHE PATH
  "The Windows build that the tests labelled windows run")

add_library(windows_support STATIC ${CMAKE_CURRENT_SOURCE_DIR}/windows_support.cpp)
target_link_libraries(windows_support PRIVATE intro_flags)
target_compile_definitions(windows_support PRIVATE
  INTRO_WINDOWS_BUILD_DIR="${INTRO_WINDOWS_BUILD_DIR}")
target_link_libraries(windows_support PUBLIC test_support)

intro_test(windows_process_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/windows_process_test.cpp
  LIBS windows_support raylib unit::ogg_decode
  TIMEOUT 900)
add_dependencies(windows_process_test intro)

intro_test(windows_capture_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/windows_capture_test.cpp
  LIBS windows_support reliability_fixtures
  TIMEOUT 900)
add_dependencies(windows_capture_test intro-capture)

set_tests_properties(windows_process_test windows_capture_test PROPERTIES LABELS windows)
