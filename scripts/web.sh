#!/usr/bin/env bash
# Builds the intro as a static web page into build-web/site/ with Debian's emscripten,
# then serves that folder on 127.0.0.1 and prints its address (Ctrl+C stops the server).
#   bash scripts/web.sh                 build and serve (PORT=8000 by default)
#   bash scripts/web.sh --build-only    just build
# Missing Debian packages are installed first (scripts/setup.sh web).
set -euo pipefail
cd "$(dirname "$0")/.."

build_only=false
for arg in "$@"; do
  case "$arg" in
    --build-only) build_only=true ;;
    -h|--help) sed -n '2,6p' "$0"; exit 0 ;;
    *) echo "web: unknown option '$arg'" >&2; exit 2 ;;
  esac
done

bash scripts/setup.sh web

# This machine's node does not look in Debian's module folder, where emcc's acorn is.
export NODE_PATH=/usr/share/nodejs
# The same sources as the desktop build; the top-level CMakeLists.txt picks the
# browser's files and adds the page (web/). The preset "web" of CMakePresets.json
# names emscripten's toolchain file; the site goes to build-web/site/.
site=build-web/site
cmake --preset web >/dev/null
cmake --build --preset web -j 2

echo "web: the site is in $site/:"
(cd "$site" && find . -type f | sort | while read -r f; do printf '  %8d  %s\n' "$(stat -c %s "$f")" "${f#./}"; done)
$build_only && exit 0

port="${PORT:-8000}"
echo "web: serving $site/ at http://127.0.0.1:$port/ (Ctrl+C stops)"
exec python3 -m http.server --bind 127.0.0.1 --directory "$site" "$port"
