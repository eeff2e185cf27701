#!/usr/bin/env bash
# The release files as their users get them. scripts/release.sh makes them, with a
# 3-second video, into a temporary folder; then node's test runner checks each one
# under a private X server: the .deb installed with apt and run, the web zip served
# from 127.0.0.1 in headless Chromium, the video with ffprobe and against
# intro-capture's frames, and the Windows zip where the release has one.
#   bash tests/release/run.sh
# Installs and removes the package kob-invitation (as root, or through sudo).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
cd "$root"

bash scripts/setup.sh release
dist="$(mktemp -d /tmp/kob-release-XXXXXX)"
trap 'rm -rf "$dist"' EXIT
# apt reads a local package as its own unprivileged user.
chmod 0755 "$dist"
SOURCE_DATE_EPOCH="$(git log -1 --format=%ct)"
export SOURCE_DATE_EPOCH
bash scripts/release.sh --out "$dist" --video-frames 180

# puppeteer-core and pngjs come from the browser tests' lock file.
(cd tests/web && { [ -d node_modules/puppeteer-core ] || npm ci --no-audit --no-fund --loglevel=error; })
RELEASE_VERSION="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-release/CMakeCache.txt)"
export RELEASE_DIST="$dist" RELEASE_VERSION
export INTRO_CAPTURE="$root/build-release/intro-capture"
export MESA_SHADER_CACHE_DISABLE=true
bash scripts/with-xvfb.sh node --test --test-concurrency=1 "$here"/*.test.js
