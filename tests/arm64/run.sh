#!/usr/bin/env bash
# The arm64 pass: the intro and intro-capture cross-built for arm64 (the preset
# arm64, in build-arm64/) run here under qemu-user on arm64 Mesa's llvmpipe, beside
# the amd64 intro-capture (the preset intro, in build-intro/), for each case of
# tests/arm64/arm64.test.js: the intro in a window under a private X server, F12
# and Escape; intro-capture's frames 1, 90 and 600 and its sound against amd64's.
#   bash tests/arm64/run.sh [NODE_TEST_OPTION...]   (as --test-name-pattern=PATTERN)
# Under qemu a drawn frame takes about half a second of one core; intro-capture draws
# only the frames compared, and the window runs a few seconds: the pass mostly waits
# on qemu.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
cd "$root"

bash scripts/setup.sh arm64
jobs="$(nproc 2>/dev/null || echo 2)"
cmake --preset arm64 >/dev/null
cmake --build --preset arm64 -j "$jobs"
# Its own amd64 build, so that the pass stands apart from the normal pass's build/.
cmake --preset intro >/dev/null
cmake --build --preset intro -j "$jobs" --target intro-capture

# pngjs comes from the browser tests' lock file.
(cd tests/web && { [ -d node_modules/pngjs ] || npm ci --no-audit --no-fund --loglevel=error; })
export ARM64_BUILD="$root/build-arm64" AMD64_CAPTURE="$root/build-intro/intro-capture"
export MESA_SHADER_CACHE_DISABLE=true
bash scripts/with-xvfb.sh node --test --test-concurrency=1 "$@" "$here"/*.test.js
