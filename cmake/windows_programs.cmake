# What a Windows user sees of the programs (included by the top CMakeLists.txt in its
# WIN32 branch): each exe carries its icon, its version facts and its application
# manifest, compiled by windres from packaging/windows/; intro.exe is a GUI program,
# so that a double-click opens no console window (the log finds its reader itself:
# units/log/windows_console.cpp), while intro-capture.exe stays a console one.

enable_language(RC) # windres, named by the toolchain file

# The icon is made at build time from the emblem, by a tool of ours built for the
# build machine (the cross compiler's programs would not run here).
find_program(INTRO_HOST_CXX NAMES c++ g++ REQUIRED)
set(make_icon ${PROJECT_BINARY_DIR}/host/make_icon)
set(icon ${PROJECT_BINARY_DIR}/resources/kob.ico)
add_custom_command(
  OUTPUT ${make_icon}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/host
  COMMAND ${INTRO_HOST_CXX} -std=c++17 -O2 -w -isystem /usr/include/stb
          ${PROJECT_SOURCE_DIR}/tools/make_icon/main.cpp -o ${make_icon}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/make_icon/main.cpp
  COMMENT "Building make_icon for the build machine"
  VERBATIM)
add_custom_command(
  OUTPUT ${icon}
  COMMAND ${make_icon} ${PROJECT_SOURCE_DIR}/gfx/kob.png ${icon} 16 32 48 256
  DEPENDS ${make_icon} ${PROJECT_SOURCE_DIR}/gfx/kob.png
  COMMENT "Making the icon from gfx/kob.png"
  VERBATIM)
# The programs are defined in other folders, which see this folder's outputs through a
# target only.
add_custom_target(windows_icon DEPENDS ${icon})

set(RC_PRODUCT "KOB Community Challenge 2021 Invitation")
set(RC_ICON ${icon})
set(RC_MANIFEST ${PROJECT_SOURCE_DIR}/packaging/windows/program.manifest)
foreach(program intro intro-capture)
  set(RC_NAME ${program})
  set(RC_FILE ${program}.exe)
  if(program STREQUAL "intro")
    set(RC_DESCRIPTION "${RC_PRODUCT}")
  else()
    set(RC_DESCRIPTION "${RC_PRODUCT}: frame-exact capture to PNG, GIF and WAV")
  endif()
  set(rc ${PROJECT_BINARY_DIR}/resources/${program}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in ${rc} @ONLY)
  # windres reads the icon and the manifest, which CMake does not see for itself.
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${icon};${RC_MANIFEST}")
  target_sources(${program} PRIVATE ${rc})
  add_dependencies(${program} windows_icon)
endforeach()

set_target_properties(intro PROPERTIES WIN32_EXECUTABLE ON)
