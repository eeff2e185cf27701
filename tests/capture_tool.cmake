# The capture tool: its virtual audio in the layer, and the tool itself as a process
# (headless captures, compared in-process with the windowed intro under Xvfb).
intro_test(capture_tool_mixer_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/capture_tool_mixer_test.cpp
  LIBS raylib audio_fixtures)

intro_test(capture_tool_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/capture_tool_test.cpp
  LIBS intro_scene raylib audio_fixtures PkgConfig::GIF
  TIMEOUT 600)
add_dependencies(capture_tool_test intro-capture)
