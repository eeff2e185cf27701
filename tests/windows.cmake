# The Windows build's programs under Wine, beside the Linux build: intro.exe as a
# process and when it cannot start, intro-capture.exe's frames and sound against
# intro-capture's, and the resources of both files. scripts/
# windows.sh builds them into INTRO_WINDOWS_BUILD_DIR; scripts/test.sh runs these
# tests, labelled "windows", in a pass of their own under scripts/with-wine.sh, and
# leaves them out of the other passes.
set(INTRO_WINDOWS_BUILD_DIR ${PROJECT_SOURCE_DIR}/build-windows CACHE PATH
  "The Windows build that the tests labelled windows run")

add_library(windows_support STATIC ${CMAKE_CURRENT_SOURCE_DIR}/windows_support.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/windows_pe.cpp)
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

# intro.exe on a desktop at 200 % (Wine's LogPixels 192, in a copy of the prefix):
# the window's size and a screenshot of it.
intro_test(windows_scale_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/windows_scale_test.cpp
  LIBS windows_support
  TIMEOUT 900)

# The program files as Explorer reads them, against the project's version.
intro_test(windows_resources_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/windows_resources_test.cpp
  LIBS windows_support
  TIMEOUT 120)
target_compile_definitions(windows_resources_test PRIVATE INTRO_VERSION="${PROJECT_VERSION}")

# Alone: its message boxes become Wine's foreground window, and Wine then drops the
# keys that other tests send to their own windows (a private X display does not help:
# the foreground is the Wine prefix's, not the display's).
intro_test(windows_failures_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/windows_failures_test.cpp
  LIBS windows_support
  TIMEOUT 900)
set_tests_properties(windows_failures_test PROPERTIES RUN_SERIAL ON)

set_tests_properties(windows_process_test windows_capture_test windows_scale_test
  windows_resources_test windows_failures_test PROPERTIES LABELS windows)

# The ends Windows asks of intro.exe: the session's end (wineboot --end-session,
# which reaches every program in the Wine prefix, so alone) and the console's Ctrl+C
# and Ctrl+Break, which console_events.exe, a Windows program of the tests built with
# the cross compiler, sends.
find_program(INTRO_MINGW_CXX NAMES x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++)
set(console_events ${CMAKE_CURRENT_BINARY_DIR}/console_events.exe)
if(INTRO_MINGW_CXX)
  add_custom_command(
    OUTPUT ${console_events}
    COMMAND ${INTRO_MINGW_CXX} -std=c++17 -O2 -static -s
            ${CMAKE_CURRENT_SOURCE_DIR}/windows_console_events.cpp -o ${console_events}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/windows_console_events.cpp
    COMMENT "Building console_events.exe for the Windows tests"
    VERBATIM)
  add_custom_target(console_events ALL DEPENDS ${console_events})
endif()
intro_test(windows_session_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/windows_session_test.cpp
  LIBS windows_support
  TIMEOUT 900)
target_compile_definitions(windows_session_test PRIVATE CONSOLE_EVENTS_PATH="${console_events}")
set_tests_properties(windows_session_test PROPERTIES LABELS windows RUN_SERIAL ON)
