#!/usr/bin/env bash
# The browser tests: builds the web page (build-web/site/) and the desktop
# intro-capture if they are missing or stale, installs puppeteer-core from the lock file,
# and runs every test in tests/web/test/ with node's test runner, in headless
# Chromium and in Firefox ESR, which runs headed on a private Xvfb display.
# Everything is served from 127.0.0.1 by the tests themselves.
#   bash tests/web/run.sh
#   BROWSERS=chromium bash tests/web/run.sh     (or firefox: one browser only)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
cd "$root"

bash scripts/web.sh --build-only >/dev/null
bash scripts/setup.sh run
# The desktop's frames come from the normal build's intro-capture (build/, the preset
# "default") where scripts/test.sh has set it up, else from the preset "intro"'s
# (build-intro/), which needs no test packages.
if [ -f build/CMakeCache.txt ]; then
  preset=default build=build
else
  preset=intro build=build-intro
fi
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target intro-capture -j 2 >/dev/null
export INTRO_CAPTURE="${INTRO_CAPTURE:-$root/$build/intro-capture}"

cd "$here"
# puppeteer-core downloads no browser; the tests use Debian's /usr/bin/chromium and
# /usr/bin/firefox-esr.
[ -d node_modules/puppeteer-core ] || npm ci --no-audit --no-fund --loglevel=error
exec bash "$root/scripts/with-xvfb.sh" node --test --test-concurrency=1 test/
