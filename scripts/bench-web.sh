#!/usr/bin/env bash
# The page against an earlier commit's page. Builds BASE's page in a folder of its own
# (BASE's tree from git archive, built by its own scripts/web.sh) and the current page
# (scripts/web.sh --build-only), then runs the two alternately in one headless Chromium
# through the current tree's harness (tests/web/bench-compare.js): uncapped frames a
# second with the p50 and p99 frame times, navigation to the first frame, and the
# ratios, pair by pair. It prints figures; nothing here passes or fails on them.
#   bash scripts/bench.sh --web BASE [--window WxH]
# BASE is any commit (b656442, main). Its page is kept in build-bench-web/COMMIT/site/
# and built only when that is missing: a commit's page does not change.
# Environment: INTRO_WEB_BENCH_ROUNDS (default 3, at least 3), INTRO_WEB_BENCH_FRAMES
# (uncapped frames a run, default 600).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

[ $# -ge 1 ] && [ "${1#-}" = "$1" ] || { echo "usage: bash scripts/bench.sh --web BASE [--window WxH]" >&2; exit 2; }
base="$1"
shift
commit="$(git rev-parse --verify --quiet "$base^{commit}")" ||
  { echo "bench: '$base' names no commit" >&2; exit 2; }
rounds="${INTRO_WEB_BENCH_ROUNDS:-3}"
[ "$rounds" -ge 3 ] || rounds=3
frames="${INTRO_WEB_BENCH_FRAMES:-600}"

bash scripts/setup.sh web

kept="build-bench-web/$commit"
if [ ! -f "$kept/site/index.html" ]; then
  echo "bench: building $base's page ($commit) into $kept/site/"
  mkdir -p "$kept"
  tree="$(mktemp -d)"
  trap 'rm -rf "$tree"' EXIT
  git archive "$commit" | tar -x -C "$tree"
  if ! (cd "$tree" && bash scripts/web.sh --build-only) >"$kept/build.log" 2>&1; then
    tail -n 20 "$kept/build.log"
    echo "bench: $base's page did not build (all of it: $kept/build.log)" >&2
    exit 1
  fi
  # Where that commit's build puts its site: the folder with the module and the page.
  wasm="$(find "$tree" -name intro.wasm -not -path '*/CMakeFiles/*' | head -n 1)"
  site="$(dirname "${wasm:-.}")"
  [ -n "$wasm" ] && [ -f "$site/index.html" ] && [ -f "$site/page.js" ] ||
    { echo "bench: $base's build made no page (no intro.wasm beside index.html)" >&2; exit 1; }
  rm -rf "$kept/site.new"
  cp -r "$site" "$kept/site.new"
  mv "$kept/site.new" "$kept/site"
  rm -rf "$tree"
  trap - EXIT
fi

echo "bench: building the current page into build-web/site/"
bash scripts/web.sh --build-only >/dev/null
current="$(git rev-parse --short=7 HEAD)"
[ -z "$(git status --porcelain)" ] || current+=", with uncommitted changes"

(cd tests/web && { [ -d node_modules/puppeteer-core ] || npm ci --no-audit --no-fund --loglevel=error; })
echo "bench: the current page is $current; $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "\$ node tests/web/bench-compare.js --rounds $rounds --frames $frames $* $kept/site build-web/site"
node tests/web/bench-compare.js --rounds "$rounds" --frames "$frames" "$@" \
  "$(git rev-parse --short=7 "$commit")=$kept/site" "current=build-web/site"
