# The renderer: image bytes without a display, and pixel tests under Xvfb that read
# back the window (through the frame read-back hook) and render textures.

intro_test(graphics_image_test SOURCES graphics_image_test.cpp LIBS raylib Stb::Stb)

intro_test(graphics_render_test
  SOURCES graphics_window.cpp graphics_draw_test.cpp graphics_shader_test.cpp
          graphics_batch_test.cpp graphics_held_pass_test.cpp
  LIBS raylib PkgConfig::EPOXY Stb::Stb)

# The shaders' GLSL in each context's language, and the browser's premultiplied
# output: texts alone, no GL.
intro_test(graphics_glsl_test SOURCES graphics_glsl_test.cpp LIBS unit::glsl_es)
