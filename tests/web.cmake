# The browser build's platform-neutral parts, tested on the desktop: the frame gate
# that paces animation-frame ticks, and the GLSL ES conversion of shader sources.
# Both are compiled in here, as the desktop layer has no use for them. The page
# itself is tested in a browser by tests/web/run.sh.
intro_test(web_layer_test SOURCES web_layer_test.cpp
  ${PROJECT_SOURCE_DIR}/raylib/platform/frame_gate.cpp
  ${PROJECT_SOURCE_DIR}/raylib/gfx/glsl_es.cpp)
target_include_directories(web_layer_test PRIVATE ${PROJECT_SOURCE_DIR}/raylib)
