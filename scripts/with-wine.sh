#!/usr/bin/env bash
# Runs a command with Wine set up for the Windows build: a private Wine prefix in
# build-windows/wine-prefix (made on first use; it needs an X display, such as
# scripts/with-xvfb.sh gives), WINEDEBUG=-all, no debugger on a crash, and, where the
# machine has no sound device (scripts/sound-device.sh), ALSA's null device as the
# default output (a device chosen by the caller's own ALSA_CONFIG_PATH is kept).
# When the command ends, the prefix's Wine processes end too. The exit status is the command's.
#   bash scripts/with-wine.sh CMD [ARG...]     e.g. ... wine build-windows/intro.exe
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 CMD [ARG...]" >&2; exit 2; }
root="$(cd "$(dirname "$0")/.." && pwd)"
state="${INTRO_WINDOWS_BUILD_DIR:-$root/build-windows}"
mkdir -p "$state"

export WINEPREFIX="$state/wine-prefix"
export WINEDEBUG=-all
# No Mono or Gecko prompts; and no debugger for a program that crashes (winedbg would
# wait there until the test's time limit): it ends at once, with the crash's lines.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winedbg.exe=d}"

. "$root/scripts/sound-device.sh"
if [ -z "${ALSA_CONFIG_PATH:-}" ] && ! sound_device_found; then
  printf 'pcm.!default { type null }\n' >"$state/alsa-null.conf"
  export ALSA_CONFIG_PATH="$state/alsa-null.conf"
fi

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "with-wine: making the Wine prefix $WINEPREFIX (once)" >&2
  start=$SECONDS
  wineboot -i >/dev/null 2>&1
  wineserver -w
  echo "with-wine: prefix ready in $((SECONDS - start)) s" >&2
fi

status=0
"$@" || status=$?
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
exit "$status"
