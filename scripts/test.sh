#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under a private X server:
# first the normal build, then the web page in three browsers, then the Windows
# build under Wine, then the release files as their users get them (the package
# installed and removed), then the arm64 build under qemu-user beside the amd64 one,
# then the normal build, the web page and the package in a Debian 13 system of
# their own, then the same tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer (LeakSanitizer on), then each fuzz target for a bounded
# time. Any test failure or sanitizer finding fails the run.
#   bash scripts/test.sh                      the full run (what .ci/run does)
#   bash scripts/test.sh --quick              the normal build and its tests alone
#   FUZZ_SECONDS=600 bash scripts/test.sh     (longer fuzz runs; 0 skips them)
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: $0 [--quick]" >&2
  echo "  --quick  only the normal build and its tests: no browser, Windows, sanitizer or fuzz pass" >&2
  exit 2
}
quick=0
for arg in "$@"; do
  case "$arg" in
    --quick) quick=1 ;;
    *) usage ;;
  esac
done

fuzz_seconds="${FUZZ_SECONDS:-60}"
if [ "$quick" -eq 1 ]; then
  bash scripts/setup.sh test
elif [ "$fuzz_seconds" -gt 0 ]; then
  bash scripts/setup.sh test web windows fuzz
else
  bash scripts/setup.sh test web windows
fi

jobs=$(nproc 2>/dev/null || echo 2)
# Each pass says how long it took, so the run's time can be read pass by pass.
pass_started=$SECONDS
pass_took() {
  local seconds=$((SECONDS - pass_started))
  echo "test: $1 took $((seconds / 60)) min $((seconds % 60)) s"
  pass_started=$SECONDS
}
# The configurations, builds and test runs are CMakePresets.json's presets.
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"

# One X server for the whole run; each test that needs a window opens its own. Each
# test's time limit is its own TIMEOUT (tests/CMakeLists.txt), scaled in the
# sanitizer build. The tests of the Windows build (label "windows", the test preset
# "windows") have a pass of their own below.
export MESA_SHADER_CACHE_DISABLE=true
bash scripts/with-xvfb.sh ctest --preset default -j "$jobs"
pass_took "the normal pass (build and tests)"
[ "$quick" -eq 1 ] && exit 0

# ---- The web page in a real browser ----------------------------------------------------
# Builds the page into build-web/site/ with emscripten and drives it in headless
# Chromium, and in Firefox ESR and WebKitGTK's MiniBrowser (headed, under Xvfb),
# against the intro-capture of the build above (tests/web/run.sh).
bash tests/web/run.sh
pass_took "the browser pass"

# ---- The Windows build under Wine ------------------------------------------------------
# Cross-builds build-windows/ (its libraries built from Debian's sources the first
# time, then kept there) and runs the tests labelled "windows" against it under Wine:
# intro.exe as a process, and intro-capture.exe's frames, sound and bad assets beside
# the Linux build's above.
bash scripts/windows.sh --build-only
bash scripts/with-xvfb.sh bash scripts/with-wine.sh ctest --preset windows -j "$jobs"
pass_took "the Windows pass"

# ---- The release files as their users get them ----------------------------------------
# scripts/release.sh with a 3 s video; the .deb installed with apt, run and removed,
# the web zip in Chromium, the Windows zip under Wine, the video against
# intro-capture (tests/release/run.sh).
bash tests/release/run.sh
pass_took "the release pass"

# ---- arm64 under qemu-user -------------------------------------------------------------
# The arm64 build, cross-built over Debian's multiarch, run under qemu-user on arm64
# Mesa: the intro in a window, and intro-capture's frames and sound against amd64's
# (tests/arm64/run.sh).
bash tests/arm64/run.sh
pass_took "the arm64 pass"

# ---- Debian 13 --------------------------------------------------------------------------
# A Debian 13 system made with debootstrap and kept in build-debian13/: inside it, the
# normal build and its tests, the browser tests on the page its emscripten builds, and
# the .deb that the release pass above made, installed with apt and run
# (scripts/debian13.sh).
bash scripts/debian13.sh
pass_took "the Debian 13 pass"

# ---- The sanitizer build ----------------------------------------------------------------
# Every test binary and the intro it starts are instrumented. A finding ends the
# process with a status of its own (ASan 66, LSan 23; UBSan aborts), which no test
# takes for success; the test preset "asan" sets the sanitizers' options. Mesa's
# driver stays loaded in test binaries (tools/sanitizer/keep_swrast.cpp), so leak
# reports can be read; tests/lsan.supp holds the few system-library leaks.
# intercept_tls_get_addr=0 in ASAN_OPTIONS: the sanitizer runtime of GCC 12 sizes a
# library's dynamic TLS block by a header that glibc 2.36 no longer writes. When a
# block happens to sit 16 bytes into a page, it reads garbage bounds, and the leak
# check at exit crashes ("Tracer caught signal 11") scanning them. Without the
# interceptor the blocks are still found, as heap memory that the thread's DTV
# points to.
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
bash scripts/with-xvfb.sh ctest --preset asan -j "$jobs"
pass_took "the sanitizer pass"

# ---- Bounded fuzz runs ----------------------------------------------------------------
# The layer instrumented for libFuzzer, with clang (the preset "fuzz").
if [ "$fuzz_seconds" -gt 0 ]; then
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$jobs"
  bash scripts/with-xvfb.sh bash tests/fuzz/run.sh build-fuzz "$fuzz_seconds"
  pass_took "the fuzz pass"
fi
