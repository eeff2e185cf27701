# The asset files: the generator reproduces the committed files byte for byte; their
# layouts, the sound's format and level; the shader's effect, drawn under Xvfb.
intro_test(assets_files_test SOURCES assets_files_test.cpp LIBS raylib unit::image_font PkgConfig::VORBISFILE)
target_compile_definitions(assets_files_test PRIVATE
  MAKE_ASSETS_PATH="$<TARGET_FILE:make_assets>")
add_dependencies(assets_files_test make_assets)

intro_test(assets_shader_test SOURCES assets_shader_test.cpp LIBS raylib)
