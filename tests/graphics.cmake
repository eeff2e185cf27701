# The renderer: image bytes without a display, and pixel tests under Xvfb that read
# back the window (through the frame read-back hook) and render textures.

intro_test(graphics_image_test SOURCES graphics_image_test.cpp LIBS raylib Stb::Stb)

intro_test(graphics_render_test
  SOURCES graphics_window.cpp graphics_draw_test.cpp graphics_shader_test.cpp
          graphics_command_list_test.cpp graphics_held_pass_test.cpp
  LIBS raylib PkgConfig::EPOXY Stb::Stb)
# The same tests on each smaller rung of the ladder of contexts, asked for by name on a
# real context of it (Mesa's overrides: a Raspberry Pi's OpenGL 3.1, then OpenGL 2.1
# and ES 2.0 alone): every expectation holds on every rung.
function(graphics_render_test_on rung)
  add_test(NAME graphics_render_test_${rung} COMMAND graphics_render_test
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  intro_test_limits(graphics_render_test_${rung} 300)
  set_property(TEST graphics_render_test_${rung} APPEND PROPERTY ENVIRONMENT
    INTRO_GL_CONTEXT=${rung} ${ARGN})
endfunction()
graphics_render_test_on(es30 MESA_GL_VERSION_OVERRIDE=3.1 MESA_GLSL_VERSION_OVERRIDE=140)
graphics_render_test_on(gl21 MESA_GL_VERSION_OVERRIDE=2.1 MESA_GLSL_VERSION_OVERRIDE=120
  MESA_GLES_VERSION_OVERRIDE=2.0)
graphics_render_test_on(es20 MESA_GL_VERSION_OVERRIDE=2.1 MESA_GLSL_VERSION_OVERRIDE=120
  MESA_GLES_VERSION_OVERRIDE=2.0)

# The shaders' GLSL in each context's language, and the browser's premultiplied
# output: texts alone, no GL.
intro_test(graphics_glsl_test SOURCES graphics_glsl_test.cpp LIBS unit::glsl_es)
