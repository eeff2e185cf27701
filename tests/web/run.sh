#!/usr/bin/env bash
# The browser tests: builds the web page (build-web/) and the desktop intro-capture
# (build/) if they are missing or stale, installs puppeteer-core from the lock file,
# and runs every test in tests/web/test/ (or the files given, relative to tests/web/)
# with node's test runner, in headless Chromium, and in Firefox ESR and WebKitGTK's
# MiniBrowser, which run headed on a private Xvfb display. Everything is served from
# 127.0.0.1 by the tests themselves.
#   bash tests/web/run.sh [test/FILE.test.js...]
#   BROWSERS=webkit bash tests/web/run.sh       (or chromium,firefox: those browsers only)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
cd "$root"

bash scripts/web.sh --build-only >/dev/null
bash scripts/setup.sh run
# A build/ that is set up already (by scripts/test.sh, say) keeps its settings.
if [ ! -f build/CMakeCache.txt ]; then
  cmake --preset intro >/dev/null
fi
cmake --build build --target intro-capture -j 2 >/dev/null

cd "$here"
# puppeteer-core downloads no browser; the tests use Debian's /usr/bin/chromium and
# /usr/bin/firefox-esr.
[ -d node_modules/puppeteer-core ] || npm ci --no-audit --no-fund --loglevel=error
[ $# -gt 0 ] || set -- test/
exec bash "$root/scripts/with-xvfb.sh" node --test --test-concurrency=1 "$@"
