#!/usr/bin/env bash
# Prints the SHA-256 of the decoded pixels and of the WAV of one intro-capture run,
# the figures that say whether a change to the layer or the intro kept the show
# the same: the RGBA of every frame, decoded and hashed in order, and the WAV file
# as written.
#   bash scripts/capture-hashes.sh [INTRO_CAPTURE [FRAMES [SEED]]]
# Defaults: build/intro-capture, 600 frames, seed 1. Needs ffmpeg (setup.sh test).
# A capture program for Windows (intro-capture.exe) runs under Wine
# (scripts/with-wine.sh), on the display the caller gives it (scripts/with-xvfb.sh);
# the native one needs no display.
set -euo pipefail
cd "$(dirname "$0")/.."
capture="${1:-build/intro-capture}"
frames="${2:-600}"
seed="${3:-1}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

runner=(env -u DISPLAY)
case "$capture" in *.exe) runner=(bash scripts/with-wine.sh wine) ;; esac
"${runner[@]}" "$capture" --quiet --seed "$seed" --frames "$frames" \
  "$out/frames" "$out/sound.wav" >/dev/null

pixels=$(ffmpeg -loglevel error -i "$out/frames/frame_%06d.png" -f rawvideo -pix_fmt rgba - |
  sha256sum | cut -d' ' -f1)
wav=$(sha256sum <"$out/sound.wav" | cut -d' ' -f1)
count=$(find "$out/frames" -name 'frame_*.png' | wc -l)
echo "frames $count"
echo "pixels $pixels"
echo "wav    $wav"
