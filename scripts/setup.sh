#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the intro need.
# Only packages that are missing are installed, so a second run is quick.
set -euo pipefail

packages=(
  # build
  g++ cmake make pkg-config ninja-build clang-format
  libglfw3-dev libepoxy-dev libopenal-dev libstb-dev
  libvorbis-dev libogg-dev libgif-dev libgtest-dev libx11-dev libxcomposite-dev
  # run
  libgl1-mesa-dri libegl-mesa0 libopenal1
  # test
  xvfb xauth xdotool sox libsox-fmt-base vorbis-tools imagemagick gifsicle
  # intro-capture's MP4/WebM output, and its test
  ffmpeg
  # sanitizers and fuzzing
  clang-14 libclang-rt-14-dev
  # profiling (scripts/bench.sh --callgrind)
  valgrind
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
