# The platform's frame limiter on a simulated clock: the limiter and its test alone,
# no window, GL or X server.
add_executable(platform_frame_limiter_test
  ${CMAKE_CURRENT_SOURCE_DIR}/platform_frame_limiter_test.cpp
  ${PROJECT_SOURCE_DIR}/raylib/platform/frame_limiter.cpp)
target_include_directories(platform_frame_limiter_test PRIVATE ${PROJECT_SOURCE_DIR}/raylib)
target_compile_options(platform_frame_limiter_test PRIVATE ${INTRO_WARNINGS})
target_link_libraries(platform_frame_limiter_test PRIVATE GTest::gtest_main)
add_test(NAME platform_frame_limiter_test COMMAND platform_frame_limiter_test)
set_tests_properties(platform_frame_limiter_test PROPERTIES ENVIRONMENT "${INTRO_TEST_ENV}"
  TIMEOUT 60)

# The choice of platform: the headless run's fallback from EGL to a hidden window.
intro_test(platform_choice_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/platform_choice_test.cpp
  TIMEOUT 600)
add_dependencies(platform_choice_test intro-capture)
