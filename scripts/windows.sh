#!/usr/bin/env bash
# Cross-builds the intro for 64-bit Windows (Release, in build-windows/): static
# intro.exe and intro-capture.exe that need no DLL beside Windows' own, made with
# mingw-w64 over libraries built from Debian's own source packages
# (scripts/windows-libraries.sh, cached in build-windows/deps/). Then runs intro.exe
# under Wine from the repository root, where it finds gfx/ and sfx/.
#   bash scripts/windows.sh              build and run
#   bash scripts/windows.sh --build-only build only
# As run.sh does: on a desktop it runs until its window is closed; without a usable
# display it runs under a private X server for a few seconds (INTRO_RUN_SECONDS,
# default 4), saves a screenshot to out/screenshot.png with the intro's own F12 key,
# presses Escape and prints the screenshot's path. Wine runs with a private prefix in
# build-windows/wine-prefix, and without a sound card the sound goes to ALSA's null
# device (scripts/with-wine.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

usage() {
  echo "usage: $0 [--build-only]" >&2
  exit 2
}
build_only=0
for arg in "$@"; do
  case "$arg" in
    --build-only) build_only=1 ;;
    *) usage ;;
  esac
done

bash scripts/setup.sh windows
build=build-windows
bash scripts/windows-libraries.sh "$build/deps"
cmake --preset windows >/dev/null # CMakePresets.json; its folder is $build
cmake --build --preset windows -j "$(nproc 2>/dev/null || echo 2)"
echo "windows: $build/intro.exe ($(stat -c %s "$build/intro.exe") bytes) and $build/intro-capture.exe"
[ "$build_only" -eq 1 ] && exit 0

export INTRO="$build/intro.exe"
display_usable() {
  [ -n "${DISPLAY:-}" ] && xdotool getdisplaygeometry >/dev/null 2>&1
}

if display_usable; then
  exec bash scripts/with-wine.sh wine "$INTRO"
fi

exec bash scripts/run-headless.sh --wine windows wine "$INTRO"
