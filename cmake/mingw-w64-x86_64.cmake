# Cross-building for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix:
# the POSIX thread model, which std::thread needs).
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DINTRO_WINDOWS_PREFIX=DIR ...
# INTRO_WINDOWS_PREFIX names the folder of the libraries built for Windows
# (scripts/windows-libraries.sh); pkg-config and the find_* calls look there and in
# mingw-w64's own folder, never in the build machine's.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(INTRO_WINDOWS_HOST x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${INTRO_WINDOWS_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${INTRO_WINDOWS_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${INTRO_WINDOWS_HOST}-windres)
set(CMAKE_AR ${INTRO_WINDOWS_HOST}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${INTRO_WINDOWS_HOST}-gcc-ranlib-posix CACHE FILEPATH "")

# Passed on to the compiler checks that CMake runs in scratch projects.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES INTRO_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${INTRO_WINDOWS_HOST})
if(INTRO_WINDOWS_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${INTRO_WINDOWS_PREFIX})
  list(PREPEND CMAKE_PREFIX_PATH ${INTRO_WINDOWS_PREFIX})
  set(ENV{PKG_CONFIG_LIBDIR} ${INTRO_WINDOWS_PREFIX}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static libraries only: the programs need no DLL beside Windows' own.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
