#!/usr/bin/env bash
# Builds the intro (Release, in build-intro/) and runs it from the repository root,
# where it finds gfx/ and sfx/.
#   bash scripts/run.sh
# On a desktop it simply runs until its window is closed. Without a usable display
# it runs under a private X server for a few seconds (INTRO_RUN_SECONDS, default 4),
# saves a screenshot to out/screenshot.png with the intro's own F12 key, presses
# Escape and prints the screenshot's path. Without a sound device, on a desktop too,
# the sound goes to OpenAL Soft's null output.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

bash scripts/setup.sh run
# The preset "intro" of CMakePresets.json: the intro without the tests, which need
# packages of their own, in build-intro/.
cmake --preset intro >/dev/null
cmake --build --preset intro -j "$(nproc 2>/dev/null || echo 2)" --target intro
export INTRO=build-intro/intro

# Without a sound device the sound goes to OpenAL Soft's null output; a driver
# chosen by the caller is left alone (scripts/sound-device.sh).
. scripts/sound-device.sh
sound_null_output_unless_device run

display_usable() {
  [ -n "${DISPLAY:-}" ] && xdotool getdisplaygeometry >/dev/null 2>&1
}

if display_usable; then
  exec "$INTRO"
fi

exec bash scripts/run-headless.sh run "$INTRO"
