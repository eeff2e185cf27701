# The browser build's platform-neutral parts, tested on the desktop: the frame gate
# that paces animation-frame ticks, and the GLSL ES conversion of shader sources.
# The page itself is tested in a browser by tests/web/run.sh.
intro_test(web_layer_test SOURCES web_layer_test.cpp LIBS raylib unit::glsl_es unit::frame_pacing)
