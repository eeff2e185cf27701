#!/usr/bin/env bash
# Builds the intro (Release, in build/) and runs it from the repository root, where
# it finds gfx/ and sfx/.
#   bash scripts/run.sh            (INTRO_BUILD_DIR=... builds elsewhere than build/)
# On a desktop it simply runs until its window is closed. Without a usable display
# it runs under a private X server for a few seconds, saves a screenshot to
# out/screenshot.png, presses Escape and prints the screenshot's path.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

bash scripts/setup.sh run
build="${INTRO_BUILD_DIR:-build}" # another build folder, if asked for
# The tests need packages of their own: a new build folder is set up without them.
# One that scripts/test.sh has set up keeps them.
fresh=()
[ -f "$build/CMakeCache.txt" ] || fresh=(-DINTRO_TESTS=OFF)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${fresh[@]}" >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target intro
export INTRO="$build/intro"

display_usable() {
  [ -n "${DISPLAY:-}" ] && xdotool getdisplaygeometry >/dev/null 2>&1
}

if display_usable; then
  exec "$INTRO"
fi

if [ -z "${DISPLAY:-}" ]; then
  echo "run: no display (DISPLAY is not set); running under Xvfb"
else
  echo "run: the display $DISPLAY cannot be opened; running under Xvfb"
fi

# OpenAL Soft does not fall back to a null device on its own.
if [ ! -d /dev/snd ] || ! grep -q '[0-9]' /proc/asound/cards 2>/dev/null; then
  echo "run: no sound device; sound goes to OpenAL Soft's null output"
  export ALSOFT_DRIVERS=null
fi

mkdir -p out
rm -f out/screenshot.png
export MESA_SHADER_CACHE_DISABLE=true
export INTRO_RUN_SECONDS="${INTRO_RUN_SECONDS:-4}"

# Inside the private X server: start the intro, let it run, take the screenshot
# with its own F12 key (falling back to grabbing the window), then press Escape.
status=0
bash scripts/with-xvfb.sh bash -s <<'EOF' || status=$?
set -uo pipefail
"$INTRO" &
pid=$!

wid=""
for _ in $(seq 1 600); do
  wid="$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)" && [ -n "$wid" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$wid" ]; then
  echo "run: the intro's window did not appear" >&2
  kill "$pid" 2>/dev/null
  wait "$pid"
  exit 1
fi

sleep "$INTRO_RUN_SECONDS"

before="$(ls screenshot*.png 2>/dev/null || true)"
xdotool key --window "$wid" F12
shot=""
for _ in $(seq 1 100); do
  for f in screenshot*.png; do
    [ -e "$f" ] || continue
    grep -qxF "$f" <<<"$before" || { shot="$f"; break; }
  done
  [ -n "$shot" ] && break
  sleep 0.1
done
if [ -n "$shot" ]; then
  # The file appears when the writer opens it: wait until its size settles.
  size=-1
  while [ "$(stat -c %s "$shot")" != "$size" ]; do
    size="$(stat -c %s "$shot")"
    sleep 0.2
  done
  mv -f "$shot" out/screenshot.png
else
  import -window "$wid" out/screenshot.png
fi

xdotool key --window "$wid" Escape
wait "$pid"
EOF

if [ "$status" -eq 0 ] && [ -s out/screenshot.png ]; then
  echo "run: screenshot saved to $root/out/screenshot.png"
else
  echo "run: the intro ended with status $status" >&2
fi
exit "$status"
