# The platform's frame limiter on a simulated clock: the limiter and its test alone,
# no window, GL or X server.
add_executable(platform_frame_limiter_test
  ${CMAKE_CURRENT_SOURCE_DIR}/platform_frame_limiter_test.cpp)
target_link_libraries(platform_frame_limiter_test PRIVATE intro_flags)
target_link_libraries(platform_frame_limiter_test PRIVATE raylib unit::frame_pacing GTest::gtest_main)
add_test(NAME platform_frame_limiter_test COMMAND platform_frame_limiter_test)
intro_test_limits(platform_frame_limiter_test 60)

# The ladder of contexts on a pretend platform: the order, the rung kept, the log's
# words. No window or GL.
intro_test(platform_ladder_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/platform_ladder_test.cpp
  LIBS unit::gl_dialect TIMEOUT 60)

# The ladder on the real platforms under Mesa's version overrides: each rung's line,
# frames and WAV against the 3.3 core rung's, on EGL and in a GLFW window; the intro
# itself on a Raspberry Pi's driver.
intro_test(platform_ladder_process_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/platform_ladder_process_test.cpp TIMEOUT 900)
add_dependencies(platform_ladder_process_test intro intro-capture)
# The intro held on one frame in its own window (tests/still_frame.cpp), for
# screenshots of scaled screens.
# Mesa's driver kept loaded as in every test binary, so that the sanitizer build's
# leak report at exit can name what Mesa allocated (tools/sanitizer/keep_swrast.cpp).
add_executable(still_frame ${CMAKE_CURRENT_SOURCE_DIR}/still_frame.cpp
  ${PROJECT_SOURCE_DIR}/tools/sanitizer/keep_swrast.cpp)
target_link_libraries(still_frame PRIVATE intro_flags)
target_link_libraries(still_frame PRIVATE intro_scene raylib test_support ${CMAKE_DL_LIBS})

# The choice of platform: the headless run's fallback from EGL to a hidden window.
intro_test(platform_choice_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/platform_choice_test.cpp
  TIMEOUT 600)
add_dependencies(platform_choice_test intro-capture)

# The intro on Wayland desktops (GLFW 3.4): a headless sway, alone and beside an X
# server, and weston's seatless headless backend; sway's output scaled 1, 2 and 1.5.
# Skipped, saying why, with GLFW 3.3.
intro_test(platform_wayland_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/platform_wayland_test.cpp
  TIMEOUT 600)
target_compile_definitions(platform_wayland_test PRIVATE INTRO_GLFW_VERSION="${GLFW_VERSION}"
  STILL_FRAME_PATH="$<TARGET_FILE:still_frame>")
add_dependencies(platform_wayland_test intro still_frame)

# The intro on scaled X11 desktops (Xft.dpi 96, 144 and 192): the window's size and
# a screenshot of it against the frame magnified.
intro_test(platform_scale_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/platform_scale_test.cpp
  TIMEOUT 600)
target_compile_definitions(platform_scale_test PRIVATE STILL_FRAME_PATH="$<TARGET_FILE:still_frame>")
add_dependencies(platform_scale_test still_frame intro-capture)
