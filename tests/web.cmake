# The browser build's platform-neutral part, tested on the desktop: the frame gate
# that paces animation-frame ticks (the GLSL conversion is graphics_glsl_test's).
# The page itself is tested in a browser by tests/web/run.sh.
intro_test(web_layer_test SOURCES web_layer_test.cpp LIBS raylib unit::frame_pacing)
