# The libraries of every build, found once: pkg-config's imported targets
# (PkgConfig::NAME), and stb's headers (Stb::Stb, cmake/FindStb.cmake). Each kind of
# build takes what it links:
#   the browser   stb alone: emscripten brings GLFW, GL ES and OpenAL
#   Windows       the libraries scripts/windows-libraries.sh builds (static, in the
#                 order they use each other), through the toolchain file's pkg-config
#   the fuzz build the layer's libraries
#   Linux         the layer's and the tools', and the tests' own only where the tests
#                 are built (INTRO_TESTS), so that the intro builds with the run
#                 purpose's packages alone (scripts/setup.sh)
find_package(Stb REQUIRED)
if(EMSCRIPTEN)
  return()
endif()

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(GLFW REQUIRED IMPORTED_TARGET glfw3>=3.3)
# The layer decodes (vorbisfile); only the asset generator and the tests' fixtures
# encode (vorbisenc).
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile vorbis ogg)
pkg_check_modules(GIF REQUIRED IMPORTED_TARGET libgif)
if(WIN32)
  pkg_check_modules(DEFLATE REQUIRED IMPORTED_TARGET libdeflate) # intro-capture's PNG frames
  # What the static GLFW takes from Windows.
  set_property(TARGET PkgConfig::GLFW APPEND PROPERTY INTERFACE_LINK_LIBRARIES gdi32)
  return()
endif()

pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
if(INTRO_FUZZ)
  return()
endif()
pkg_check_modules(DEFLATE REQUIRED IMPORTED_TARGET libdeflate) # intro-capture's PNG frames
pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)
if(INTRO_TESTS OR INTRO_BENCH)
  # The tests' window helper (X windows, and their grabs), and the benchmarks'
  # scaled screens (Xft.dpi on their display).
  pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
endif()
if(INTRO_TESTS)
  pkg_check_modules(XCOMPOSITE REQUIRED IMPORTED_TARGET xcomposite)
endif()
