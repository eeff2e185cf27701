#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under a private X server.
#   bash scripts/test.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs"

# One X server for the whole run; each test that needs a window opens its own.
export MESA_SHADER_CACHE_DISABLE=true
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir build --output-on-failure --timeout 600 -j "$jobs"
