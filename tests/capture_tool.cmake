# The capture tool: its virtual audio in the layer, its PNG encoder, and the tool
# itself as a process (headless captures, compared in-process with the windowed intro
# under Xvfb).
intro_test(capture_tool_mixer_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/capture_tool_mixer_test.cpp
  LIBS raylib unit::ogg_decode audio_fixtures)

intro_test(capture_tool_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/capture_tool_test.cpp
  LIBS intro_scene raylib unit::ogg_decode audio_fixtures PkgConfig::GIF
  TIMEOUT 600)
add_dependencies(capture_tool_test intro-capture)

# The PNG frames' encoder alone, against an independent decoder.
intro_test(capture_png_encoder_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/capture_png_encoder_test.cpp
          ${PROJECT_SOURCE_DIR}/tools/capture/png_encoder.cpp
  LIBS PkgConfig::DEFLATE)
target_include_directories(capture_png_encoder_test PRIVATE ${PROJECT_SOURCE_DIR}/tools/capture)
