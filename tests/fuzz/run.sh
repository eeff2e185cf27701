#!/usr/bin/env bash
# Runs every fuzz target for a bounded time, after replaying its regression cases.
#   bash tests/fuzz/run.sh BUILD_DIR SECONDS [TARGET...]
# The shader target opens a hidden window: run it under an X server
# (bash scripts/with-xvfb.sh bash tests/fuzz/run.sh ...).
# New inputs go into BUILD_DIR/corpus/<target>; crashes, leaks and hangs into
# BUILD_DIR/artifacts/. The exit status is non-zero if any target found something.
# The targets run side by side, one a core (FUZZ_JOBS, default: every core).
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(realpath "$1")"
seconds="$2"
shift 2
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(image_font png_load ogg_load shader_load)

# The runtime's dynamic-TLS tracking misreads glibc 2.36's blocks and can crash the
# leak check (see scripts/test.sh); leaks are found without it.
export ASAN_OPTIONS="intercept_tls_get_addr=0:${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$here/../lsan.supp:${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
export MESA_SHADER_CACHE_DISABLE=true ALSOFT_DRIVERS=null

declare -A options=(
  [image_font]="-max_len=65536"
  [png_load]="-max_len=65536"
  [ogg_load]="-max_len=32768"
  [shader_load]="-max_len=8192 -dict=$here/glsl.dict"
)

mkdir -p "$build/artifacts"
rm -f "$build"/artifacts/*.status
# One target's regression cases, then its bounded run; its report goes to
# artifacts/TARGET.summary and its status is the result.
fuzz_target() {
  local t=$1 fuzzer="$build/fuzz_$1" corpus="$build/corpus/$1" status runs cov started=$SECONDS
  mkdir -p "$corpus"
  local regressions=("$here/regressions/$t"/*)
  if [ -e "${regressions[0]}" ]; then
    if ! "$fuzzer" -timeout=60 "${regressions[@]}" >"$build/artifacts/$t-regressions.log" 2>&1; then
      echo "fuzz: $t fails a regression case (see $build/artifacts/$t-regressions.log)"
      return 1
    fi
  fi
  # -timeout: an input that takes longer than this is reported as a hang.
  # shellcheck disable=SC2086
  "$fuzzer" ${options[$t]} -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2560 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" "$corpus" "$here/corpus/$t" \
    >"$build/artifacts/$t.log" 2>&1
  status=$?
  runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/artifacts/$t.log" | grep -o '[0-9]*$')"
  cov="$(grep -o 'cov: [0-9]*' "$build/artifacts/$t.log" | tail -n 1)"
  if [ "$status" -ne 0 ]; then
    echo "fuzz: $t FOUND A PROBLEM after ${runs:-?} runs (see $build/artifacts/$t.log)"
    grep -m 3 -E 'ERROR|runtime error|SUMMARY' "$build/artifacts/$t.log" | sed 's/^/  /'
    return 1
  fi
  echo "fuzz: $t ran $seconds s, ${runs:-?} inputs, $cov, nothing found"
}

# Each target is one process on one core: as many run side by side as there are
# cores (FUZZ_JOBS), each for the whole of its time; the reports come in the
# targets' order.
jobs="${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 1)}"
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  { fuzz_target "$t"; echo $? >"$build/artifacts/$t.status"; } >"$build/artifacts/$t.summary" 2>&1 &
done
wait
failed=0
for t in "${targets[@]}"; do
  cat "$build/artifacts/$t.summary"
  [ "$(cat "$build/artifacts/$t.status" 2>/dev/null)" = 0 ] || failed=1
done
exit "$failed"
