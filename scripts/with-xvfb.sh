#!/usr/bin/env bash
# Runs a command under a private X server: Xvfb, 1280 x 1024 at 24 bits, on a free
# display number, gone when the command ends. The exit status is the command's.
#   bash scripts/with-xvfb.sh CMD [ARG...]
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 CMD [ARG...]" >&2; exit 2; }
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
