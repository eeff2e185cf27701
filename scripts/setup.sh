#!/usr/bin/env bash
# Installs the Debian packages that one or more purposes need. Only missing packages
# are installed (apt-get update runs only then), so a second run is quick.
#   bash scripts/setup.sh PURPOSE...          install what is missing (root or sudo)
#   bash scripts/setup.sh --list PURPOSE...   print every package, one a line, and
#                                             install nothing
set -euo pipefail

# The packages of each purpose; "@name" takes in another purpose's. A new purpose
# is one more entry.
declare -A purposes=(
  # build the intro and run it, with or without a display or a sound device
  # (libwayland-dev: where GLFW 3.4, Debian 13's, would open a Wayland window, the
  # layer asks the compositor for its globals first)
  [run]="g++ cmake ninja-build pkg-config
    libglfw3-dev libepoxy-dev libopenal-dev libstb-dev libvorbis-dev libogg-dev libgif-dev
    libdeflate-dev libwayland-dev libgl1-mesa-dri libegl-mesa0 libopenal1 xvfb xauth xdotool"
  # the tests: GoogleTest, the X libraries of their window helper, the tools they
  # run (gifsicle, ffmpeg and ffprobe; sound servers of their own, openbox, xprop),
  # and ccache, through which scripts/test.sh compiles every build (scripts/cache.sh)
  [test]="@run libgtest-dev libx11-dev libxcomposite-dev gifsicle ffmpeg pulseaudio pulseaudio-utils pipewire-pulse wireplumber openbox x11-utils ccache"
  # the Wayland tests (tests/platform_wayland_test.cpp, which skip with Debian 12's
  # GLFW 3.3): headless compositors, sway with a seat and weston without, swaymsg to
  # read sway's windows and close them, wtype for keys on a virtual keyboard, grim for
  # screenshots of a scaled output
  [wayland]="@test sway weston wtype grim"
  # the fuzz pass of scripts/test.sh: the release's default clang, with libFuzzer and
  # the sanitizers
  [fuzz]="@run clang libclang-rt-dev"
  # scripts/bench.sh (--callgrind), ffmpeg for its video capture, libx11-dev for its scaled screens
  [bench]="@run valgrind ffmpeg libx11-dev"
  # scripts/release.sh (the web build, the arm64 build, ffmpeg for the video, zip,
  # dpkg-shlibdeps) and its tests (tests/release/run.sh: lintian, unzip, and the
  # browser tests' packages)
  [release]="@run @web @windows @arm64 @deb ffmpeg zip unzip"
  # the .deb's tests (tests/release/deb.test.js): lintian, dpkg-deb, objdump, and the
  # intro under Xvfb driven by xdotool
  [deb]="lintian dpkg-dev binutils xvfb xauth xdotool npm"
  # the arm64 build (cmake/aarch64-linux-gnu.cmake) and its pass (tests/arm64/run.sh):
  # the cross compilers, the arm64 libraries through Debian's multiarch (the arm64
  # architecture is added for them), arm64 Mesa and OpenAL Soft to run it under
  # qemu-user, and the amd64 build and npm for what it is compared with
  [arm64]="@run crossbuild-essential-arm64 qemu-user npm
    libglfw3-dev:arm64 libepoxy-dev:arm64 libopenal-dev:arm64 libstb-dev:arm64
    libvorbis-dev:arm64 libogg-dev:arm64 libgif-dev:arm64 libdeflate-dev:arm64
    libwayland-dev:arm64 libgl1-mesa-dri:arm64 libglx-mesa0:arm64 libegl-mesa0:arm64
    libopenal1:arm64"
  # scripts/debian13.sh, on the host: it makes the Debian 13 system
  [debian13]="debootstrap"
  # scripts/newcomer.sh, on the host: it makes the fresh systems, and reads the
  # intro's screenshot with python3
  [newcomer]="debootstrap python3"
  # clang-format for the C++ you change (the repository's .clang-format)
  [format]="clang-format"
  # the web page (scripts/web.sh): Debian's emscripten (with its clang, binaryen and
  # Node.js), stb's headers, python3 for the local server; its browser tests
  # (tests/web/run.sh): Chromium, Firefox ESR and WebKitGTK's WebDriver with its
  # MiniBrowser (both headed, under Xvfb, which needs xauth), and npm for
  # puppeteer-core; openbox to minimise MiniBrowser
  [web]="emscripten cmake ninja-build libstb-dev python3 chromium firefox-esr webkit2gtk-driver xvfb xauth npm openbox"
  # the Windows build (scripts/windows.sh): mingw-w64 with POSIX threads, Wine to run
  # it, dpkg-dev for apt-get source (the libraries are built from Debian's sources),
  # glad for the GL loader, stb's headers, g++ for the tool that makes the icon on the
  # build machine; Xvfb, xdotool and ffmpeg for its tests.
  # No recommends (setup.sh never installs them): wine's would upgrade Mesa.
  [windows]="g++-mingw-w64-x86-64-posix wine wine64 dpkg-dev python3-glad cmake ninja-build
    pkg-config libstb-dev g++ xz-utils xvfb xauth xdotool ffmpeg"
)

usage() {
  echo "usage: $0 [--list] PURPOSE...   (purposes: $(printf '%s\n' "${!purposes[@]}" | sort | xargs))" >&2
  exit 2
}

list=0
if [ "${1:-}" = "--list" ]; then
  list=1
  shift
fi
[ $# -gt 0 ] || usage

packages=()
seen=" "
add_purpose() {
  [ -n "${purposes[$1]+set}" ] || { echo "setup: unknown purpose '$1'" >&2; usage; }
  local p
  for p in ${purposes[$1]}; do
    if [ "${p#@}" != "$p" ]; then
      add_purpose "${p#@}"
    elif [ "${seen/ $p /}" = "$seen" ]; then
      packages+=("$p")
      seen+="$p "
    fi
  done
}
for purpose in "$@"; do add_purpose "$purpose"; done

if [ "$list" -eq 1 ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

# A package counts as present when it is installed, or when an installed package
# provides it: NodeSource's nodejs, for one, provides npm and conflicts with Debian's.
provided=" $(dpkg-query -W -f='${db:Status-Abbrev}|${Provides}\n' 2>/dev/null |
  awk -F'|' '$1 ~ /^ii/ && $2 != "" {print $2}' | tr ',' '\n' |
  sed -e 's/([^)]*)//g' -e 's/^ *//' -e 's/ *$//' | sort -u | tr '\n' ' ') "
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" && continue
  [ "${provided/ $p /}" != "$provided" ] && continue
  missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
# A package named NAME:ARCH is another architecture's, through Debian's multiarch:
# dpkg must know that architecture before apt-get update reads its package lists.
for arch in $(printf '%s\n' "${missing[@]}" | sed -n 's/^[^:]*:\([a-z0-9]*\)$/\1/p' | sort -u); do
  if [ "$arch" != "$(dpkg --print-architecture)" ] &&
    ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    echo "setup: adding the architecture $arch"
    $sudo dpkg --add-architecture "$arch"
  fi
done
echo "setup: installing ${missing[*]}"
# Another apt run (a second set-up, an unattended upgrade) holds the lock for a
# while: wait for it instead of failing.
lock=(-o DPkg::Lock::Timeout=600)
$sudo apt-get "${lock[@]}" update -qq
$sudo env DEBIAN_FRONTEND=noninteractive \
  apt-get "${lock[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
