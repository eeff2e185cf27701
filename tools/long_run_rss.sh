#!/usr/bin/env bash
# Runs the real intro for a while under a private X server and samples its resident
# memory once a minute, to show that nothing grows over a long run.
#   bash tools/long_run_rss.sh [minutes] [intro binary]
#   RECORD_AT=M bash tools/long_run_rss.sh ...   also a Ctrl+F12 recording from minute
#                                               M, which ends by itself after its 60 s
# Prints one line per sample: minutes, VmRSS, VmHWM and anonymous memory (RssAnon) in
# KiB, threads, open files; with a recording, its anonymous memory just before it
# and at the last sample.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
minutes="${1:-30}"
intro="$(realpath "${2:-$root/build/intro}")"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -r "$root/gfx" "$root/sfx" "$work/"
cd "$work"

export MESA_SHADER_CACHE_DISABLE=true ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
export INTRO="$intro" MINUTES="$minutes" RECORD_AT="${RECORD_AT:-}"
bash "$root/scripts/with-xvfb.sh" bash -s <<'INNER'
set -uo pipefail
"$INTRO" >intro.log 2>&1 &
pid=$!
field() { awk -v k="$1:" '$1 == k { print $2 }' "/proc/$pid/status"; }
sample() {
  printf '%4d min  rss %7s KiB  hwm %7s KiB  anon %7s KiB  threads %3s  fds %3s\n' "$1" \
    "$(field VmRSS)" "$(field VmHWM)" "$(field RssAnon)" "$(field Threads)" \
    "$(ls /proc/$pid/fd | wc -l)"
}
sleep 5
for i in $(seq 1 120); do
  wid="$(xdotool search --pid "$pid" 2>/dev/null | head -n 1)"
  [ -n "$wid" ] && break
  sleep 0.5
done
sample 0
before=""
for m in $(seq 1 "$MINUTES"); do
  sleep 60
  kill -0 "$pid" 2>/dev/null || { echo "the intro ended early"; cat intro.log; exit 1; }
  sample "$m"
  if [ "$m" = "$RECORD_AT" ]; then
    before="$(field RssAnon)"
    xdotool key --window "$wid" ctrl+F12
    echo "       Ctrl+F12: recording"
  fi
done
after="$(field RssAnon)"
xdotool key --window "$wid" Escape
wait "$pid"
status=$?
echo "exit status $status; last log line: $(tail -n 1 intro.log)"
grep -c '^WARNING\|^ERROR' intro.log | sed 's/^/warning and error lines: /'
if [ -n "$before" ]; then
  grep 'GIF recording' intro.log | sed 's/^/       /'
  echo "anonymous memory: $before KiB before the recording, $after KiB at the end ($((after - before)) KiB)"
fi
exit "$status"
INNER
