#!/usr/bin/env bash
# Runs the intro on the current (private) X display for a few seconds, saves a
# screenshot with its own F12 key and presses Escape; for run.sh and windows.sh on a
# machine without a usable display. The exit status is the intro's, or 1 when its
# window or the screenshot did not appear.
#   bash scripts/run-headless.sh CMD [ARG...]   (e.g. build/intro, or wine build-windows/intro.exe)
# INTRO_RUN_SECONDS (default 4) is how long it runs before F12; the screenshot is
# moved to out/screenshot.png.
set -uo pipefail
[ $# -gt 0 ] || { echo "usage: $0 CMD [ARG...]" >&2; exit 2; }
mkdir -p out
"$@" &
pid=$!

wid=""
for _ in $(seq 1 600); do
  wid="$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)" && [ -n "$wid" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$wid" ]; then
  echo "run-headless: the intro's window did not appear" >&2
  kill "$pid" 2>/dev/null
  wait "$pid"
  exit 1
fi

sleep "${INTRO_RUN_SECONDS:-4}"

# The intro writes the screenshot under a temporary name and renames it into place,
# so once it is there it is whole.
before="$(ls screenshot*.png 2>/dev/null || true)"
xdotool key --window "$wid" F12
shot=""
for _ in $(seq 1 100); do
  for f in screenshot*.png; do
    [ -e "$f" ] || continue
    grep -qxF "$f" <<<"$before" || { shot="$f"; break; }
  done
  [ -n "$shot" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$shot" ] && mv -f "$shot" out/screenshot.png

xdotool key --window "$wid" Escape
wait "$pid"
intro_status=$?
if [ -z "$shot" ]; then
  echo "run-headless: F12 saved no screenshot within 10 s" >&2
  exit 1
fi
exit "$intro_status"
