# Cross-building for 64-bit ARM Linux (Raspberry Pi OS, arm64 laptops) with Debian's
# cross compilers (crossbuild-essential-arm64) over the arm64 libraries that Debian's
# multiarch installs beside the build machine's (the -dev packages NAME:arm64, in
# /usr/lib/aarch64-linux-gnu; setup.sh arm64).
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake ...
# The programs run here under qemu-user (qemu-aarch64 -L /), which finds the arm64
# loader and libraries under / as the machine itself would.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(INTRO_ARM64_HOST aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${INTRO_ARM64_HOST}-gcc)
set(CMAKE_CXX_COMPILER ${INTRO_ARM64_HOST}-g++)
set(CMAKE_AR ${INTRO_ARM64_HOST}-gcc-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${INTRO_ARM64_HOST}-gcc-ranlib CACHE FILEPATH "")
set(CMAKE_STRIP ${INTRO_ARM64_HOST}-strip CACHE FILEPATH "")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /)

# pkg-config reads the arm64 libraries' .pc files alone (and the architecture-free
# ones in /usr/share), never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${INTRO_ARM64_HOST}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
