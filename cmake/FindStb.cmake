# FindStb: libstb-dev's stb_image.h, stb_image_write.h and stb_vorbis.h, as the
# imported target Stb::Stb, with Debian's libstb, the compiled implementations, where
# the build's target has it (Linux). The browser and Windows builds have none and
# compile the implementations they use themselves. pkg-config's stb.pc names the
# folders where there is one (Debian's, or the one scripts/windows-libraries.sh
# writes); otherwise the headers are looked for in the usual places, in an stb folder.
# The headers are plain C, the same for every target, so a cross build looks outside
# its own root for them too, and in the host's include folders last (newer
# emscripten's toolchain leaves them out of the search).
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(PC_Stb QUIET stb)
endif()
find_path(Stb_INCLUDE_DIR stb_image.h
  HINTS ${PC_Stb_INCLUDE_DIRS} ${PC_Stb_INCLUDEDIR}
  PATHS /usr/local/include /usr/include
  PATH_SUFFIXES stb
  NO_CMAKE_FIND_ROOT_PATH)
find_library(Stb_LIBRARY NAMES stb HINTS ${PC_Stb_LIBRARY_DIRS} ${PC_Stb_LIBDIR})

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Stb REQUIRED_VARS Stb_INCLUDE_DIR)
if(Stb_FOUND AND NOT TARGET Stb::Stb)
  add_library(Stb::Stb INTERFACE IMPORTED)
  # Imported, so its headers count as system headers, which are not ours to warn about.
  set_target_properties(Stb::Stb PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${Stb_INCLUDE_DIR}")
  if(Stb_LIBRARY)
    set_target_properties(Stb::Stb PROPERTIES INTERFACE_LINK_LIBRARIES "${Stb_LIBRARY}")
  endif()
endif()
