#!/usr/bin/env bash
# Runs the intro under a private X server for a few seconds, for run.sh and
# windows.sh on a machine without a usable display: saves a screenshot to
# out/screenshot.png with the intro's own F12 key, presses Escape and prints the
# screenshot's path. The exit status is the intro's, or 1 when its window or the
# screenshot did not appear.
#   bash scripts/run-headless.sh [--wine] NAME CMD [ARG...]
# NAME heads the messages (run, windows); --wine runs CMD under scripts/with-wine.sh.
# INTRO_RUN_SECONDS (default 4) is how long the intro runs before F12.
set -uo pipefail
cd "$(dirname "$0")/.."

# Inside the X server: start the intro, let it run, press F12 and wait for the new
# screenshotNNN.png (the intro writes it under a temporary name and renames it into
# place, so once it is there it is whole), then press Escape.
run_inside() {
  local name=$1
  shift
  "$@" &
  local pid=$!

  local wid=""
  for _ in $(seq 1 600); do
    wid="$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)" && [ -n "$wid" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$wid" ]; then
    echo "$name: the intro's window did not appear" >&2
    kill "$pid" 2>/dev/null
    wait "$pid"
    return 1
  fi

  sleep "$INTRO_RUN_SECONDS"

  local before shot="" f
  before="$(ls screenshot*.png 2>/dev/null || true)"
  xdotool key --window "$wid" F12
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
  local status=$?
  if [ -z "$shot" ]; then
    echo "$name: F12 saved no screenshot within 10 s" >&2
    return 1
  fi
  return "$status"
}

if [ "${1:-}" = --inside ]; then
  shift
  run_inside "$@"
  exit $?
fi

wrapper=()
if [ "${1:-}" = --wine ]; then
  wrapper=(bash scripts/with-wine.sh)
  shift
fi
[ $# -ge 2 ] || { echo "usage: $0 [--wine] NAME CMD [ARG...]" >&2; exit 2; }
name=$1

if [ -z "${DISPLAY:-}" ]; then
  echo "$name: no display (DISPLAY is not set); running under Xvfb"
else
  echo "$name: the display $DISPLAY cannot be opened; running under Xvfb"
fi
mkdir -p out
rm -f out/screenshot.png
export MESA_SHADER_CACHE_DISABLE=true
export INTRO_RUN_SECONDS="${INTRO_RUN_SECONDS:-4}"

status=0
bash scripts/with-xvfb.sh "${wrapper[@]}" bash scripts/run-headless.sh --inside "$@" || status=$?
if [ "$status" -eq 0 ]; then
  echo "$name: screenshot saved to $PWD/out/screenshot.png"
else
  echo "$name: failed with status $status" >&2
fi
exit "$status"
