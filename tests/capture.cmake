# Capture tests: the screenshot writer and the GIF recorder on their own (no
# window), and the F12 / Ctrl+F12 keys on a real window under Xvfb.
intro_test(capture_files_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/capture_files_test.cpp
  LIBS raylib PkgConfig::GIF)

intro_test(capture_keys_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/capture_keys_test.cpp
  LIBS raylib PkgConfig::GIF)
