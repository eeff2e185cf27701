#!/usr/bin/env bash
# Runs a command under a private X server: Xvfb, 1280 x 1024 at 24 bits (or
# INTRO_XVFB_SCREEN, e.g. 2560x1600), on a free display number, gone when the command
# ends. The exit status is the command's.
#   bash scripts/with-xvfb.sh CMD [ARG...]
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 CMD [ARG...]" >&2; exit 2; }
# xvfb-run -a passes over the numbers that have a lock file in /tmp. A server in
# another root (a chroot's, or the host's seen from one) has its lock file elsewhere
# but the same abstract socket, so numbers whose socket is taken are passed over too.
n=99
while [ -e "/tmp/.X$n-lock" ] || grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix 2>/dev/null; do
  n=$((n + 1))
done
exec xvfb-run -a -n "$n" -s "-screen 0 ${INTRO_XVFB_SCREEN:-1280x1024}x24" "$@"
