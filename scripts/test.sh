#!/usr/bin/env bash
# The README's test command: installs what is missing, builds, and runs every test,
# pass by pass (the table below). Any test failure or sanitizer finding fails the
# run; every pass runs all the same, so that one run shows all that fails.
#   bash scripts/test.sh                      the full run (what .ci/run does)
#   bash scripts/test.sh --quick              the normal pass alone
#   bash scripts/test.sh PASS...              those passes alone (e.g. windows release)
#   FUZZ_SECONDS=600 bash scripts/test.sh     longer fuzz runs (default 60; 0 skips them)
#   INTRO_LANES=N bash scripts/test.sh        how many lanes run side by side (default:
#                                             all; 1: one pass at a time, in the
#                                             table's order)
# Each pass prints its time, the load average at its start and end, and its three
# slowest tests; the run ends with all of them and the total. Every pass's output is
# also in build-logs/PASS.log. Every build compiles through ccache (scripts/cache.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
. scripts/cache.sh

# ---- The passes ------------------------------------------------------------------------
# One line each, in the order they start: the name, the lane, the passes it waits for
# besides the one before it in its lane (a comma-separated list, "-" for none), the
# purposes of scripts/setup.sh it needs, and what it runs. Passes of one lane run one
# after another, and the lanes side by side. Lanes:
#   compute, builds    build, and run tests that use every core
#   fresh12, fresh13   install packages in fresh systems: apt and dpkg mostly wait on
#                      the network and the disk, and use one core
#   browsers, wine     tests that keep real time: a browser's frames, Wine's sound
passes=()
pass() { passes+=("$(printf '%q ' "$@")"); }
#     name        lane      after            purposes   command
pass  newcomer12  fresh12   -                newcomer   bash scripts/newcomer.sh --suites bookworm --steps "run bench"
pass  newcomer13  fresh13   -                newcomer   bash scripts/newcomer.sh --suites trixie --steps "run web"
pass  normal      compute   -                test       normal_pass
pass  winbuild    builds    -                windows    bash scripts/windows.sh --build-only
pass  browsers    browsers  normal           test,web   bash tests/web/run.sh
pass  windows     wine      normal,winbuild  windows    windows_pass
pass  release     wine      -                release    bash tests/release/run.sh
pass  debian13    wine      -                debian13   bash scripts/debian13.sh
pass  arm64       builds    -                arm64      bash tests/arm64/run.sh
pass  sanitizer   compute   -                test       sanitizer_pass
pass  fuzz        compute   -                fuzz       fuzz_pass
# The lanes that only want throughput, and how far they yield (nice): a pass whose
# tests keep real time gets the processor first when the cores are all busy, and the
# normal pass, which the real-time lanes wait for, comes before the other builds and
# the fresh systems.
declare -A lane_nice=([compute]=10 [builds]=15 [fresh12]=19 [fresh13]=19)

jobs=$(nproc 2>/dev/null || echo 2)
fuzz_seconds="${FUZZ_SECONDS:-60}"
# One X server per test that needs one (scripts/with-xvfb.sh); no shader cache.
export MESA_SHADER_CACHE_DISABLE=true

# The normal build and every test but Windows' (label "windows"), which have a pass
# of their own. Each test's time limit is its own TIMEOUT (tests/CMakeLists.txt).
normal_pass() {
  cmake --preset default >/dev/null
  cmake --build --preset default -j "$jobs"
  bash scripts/with-xvfb.sh ctest --preset default -j "$jobs"
}

# The browsers: the page built with emscripten into build-web/site/ and driven in
# headless Chromium, and in Firefox ESR and WebKitGTK's MiniBrowser (headed, under
# Xvfb), against the normal build's intro-capture (tests/web/run.sh).

# Windows: build-windows/ cross-built over its libraries (built once from Debian's
# sources and kept in the cache), early in the pass winbuild, so that here it is
# already built (and this pass alone builds it too); then the tests labelled
# "windows" under Wine: intro.exe as a process, and intro-capture.exe's frames, sound
# and bad assets beside the normal build's.
windows_pass() {
  bash scripts/windows.sh --build-only
  bash scripts/with-xvfb.sh bash scripts/with-wine.sh ctest --preset windows -j "$jobs"
}

# The release files as their users get them: scripts/release.sh with a 3 s video; the
# .deb installed with apt, run and removed, the web zip in Chromium, the Windows zip
# under Wine, the video against intro-capture (tests/release/run.sh).

# Debian 13: in a Debian 13 system of its own (kept in the cache), the normal pass,
# the browser tests on the page its emscripten builds, and the .deb that the release
# pass made, installed with apt and run (scripts/debian13.sh).

# The sanitizer build: every test binary and the intro it starts are instrumented. A
# finding ends the process with a status of its own (ASan 66, LSan 23; UBSan aborts),
# which no test takes for success; the test preset "asan" sets the sanitizers'
# options. Mesa's driver stays loaded in test binaries (tools/sanitizer/keep_swrast.cpp),
# so leak reports can be read; tests/lsan.supp holds the few system-library leaks.
# intercept_tls_get_addr=0 in ASAN_OPTIONS: the sanitizer runtime of GCC 12 sizes a
# library's dynamic TLS block by a header that glibc 2.36 no longer writes. When a
# block happens to sit 16 bytes into a page, it reads garbage bounds, and the leak
# check at exit crashes ("Tracer caught signal 11") scanning them. Without the
# interceptor the blocks are still found, as heap memory that the thread's DTV
# points to.
sanitizer_pass() {
  cmake --preset asan >/dev/null
  cmake --build --preset asan -j "$jobs"
  bash scripts/with-xvfb.sh ctest --preset asan -j "$jobs"
}

# Bounded fuzz runs: the layer instrumented for libFuzzer, with clang (the preset
# "fuzz"), each target for FUZZ_SECONDS on a core of its own.
fuzz_pass() {
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$jobs"
  bash scripts/with-xvfb.sh bash tests/fuzz/run.sh build-fuzz "$fuzz_seconds"
}

# ---- Which passes -------------------------------------------------------------------------
usage() {
  echo "usage: $0 [--quick | PASS...]   (passes: $(for p in "${passes[@]}"; do printf '%s ' "${p%% *}"; done))" >&2
  exit 2
}
chosen=()
for arg in "$@"; do
  case "$arg" in
    --quick) chosen+=(normal) ;;
    -*) usage ;;
    *) printf '%s\n' "${passes[@]}" | grep -q "^$arg " || usage; chosen+=("$arg") ;;
  esac
done
selected=()
for p in "${passes[@]}"; do
  name="${p%% *}"
  if [ ${#chosen[@]} -gt 0 ]; then
    [[ " ${chosen[*]} " == *" $name "* ]] || continue
  elif [ "$name" = fuzz ] && [ "$fuzz_seconds" -eq 0 ]; then
    continue
  fi
  selected+=("$p")
done

lane_count="$(for p in "${passes[@]}"; do read -r _ lane _ <<<"$p"; echo "$lane"; done | sort -u | wc -l)"
lanes_side_by_side="${INTRO_LANES:-$lane_count}"
# Real-time lanes side by side: one below four cores, where two would take each
# other's frames and sound; else two.
realtime_side_by_side=$((jobs >= 4 ? 2 : 1))
realtime() { [ -z "${lane_nice[$1]:-}" ]; }
load() { cut -d' ' -f1 /proc/loadavg; }
clock() { printf '%d min %d s' $(($1 / 60)) $(($1 % 60)); }
run_started=$SECONDS
run_load="$(load)"

# Everything the chosen passes need, installed once before any starts.
purposes="$(for p in "${selected[@]}"; do read -r _ _ _ wanted _ <<<"$p"; echo "${wanted//,/ }"; done | xargs -n 1 | sort -u | xargs)"
bash scripts/setup.sh $purposes
cache_compilers "$root"
setup_took=$((SECONDS - run_started))

# ---- Running them ------------------------------------------------------------------------
# Each pass runs in the background with its output in build-logs/NAME.log, shown as
# it comes (each line headed by the pass's name while lanes run side by side). When
# it ends, build-logs/NAME.result holds its status, time and load.
logs="$root/build-logs"
rm -rf "$logs"
mkdir -p "$logs"
start_pass() {
  local name=$1 lane=$2 command=$3 label="" nice=${lane_nice[$2]:-0}
  [ "$lanes_side_by_side" -gt 1 ] && [ ${#selected[@]} -gt 1 ] && label="$name | "
  echo "test: ---- $name (load $(load)) ----"
  (
    started=$SECONDS
    started_load="$(load)"
    set +e
    { (set -e; [ "$nice" -eq 0 ] || renice -n "$nice" -p "$BASHPID" >/dev/null; eval "$command") 2>&1
      echo $? >"$logs/$name.status"; } |
      tee "$logs/$name.log" | sed -u "s/^/$label/"
    # The processor time of everything it ran (user and system), from the shell's
    # own account of its children (times in this shell: a command substitution would
    # be a new process, with no children yet).
    times >"$logs/$name.times"
    cpu="$(awk 'NR == 2 {
      for (i = 1; i <= 2; i++) { split($i, t, "m"); sub("s", "", t[2]); s += t[1] * 60 + t[2] }
      printf "%d", s }' "$logs/$name.times")"
    echo "$(cat "$logs/$name.status") $((SECONDS - started)) $cpu $started_load $(load)" >"$logs/$name.result"
  ) &
  pids[$name]=$!
}

# The line that reports a pass: its time, its load and its slowest tests.
report() {
  local name=$1 status seconds cpu load_before load_after result slowest
  read -r status seconds cpu load_before load_after <"$logs/$name.result"
  result=passed
  [ "$status" -eq 0 ] || result="FAILED (status $status)"
  # A report that cannot be read says so, and the run goes on.
  slowest="$(bash scripts/slowest-tests.sh "$logs/$name.log" 3 |
    awk -F'\t' '{printf "%s%s %.1f s", (NR > 1 ? "; " : ""), $2, $1}')" ||
    slowest="(scripts/slowest-tests.sh failed)"
  printf 'test: %-10s took %-12s cpu %-12s load %5s -> %-5s %s; slowest: %s\n' "$name" \
    "$(clock "$seconds")" "$(clock "$cpu")" "$load_before" "$load_after" "$result" \
    "${slowest:-(no timed tests in its output)}"
}

declare -A pids=() state=()
failed=()
finished=()
for p in "${selected[@]}"; do state[${p%% *}]=waiting; done
# The passes still to start, in the table's order; one starts when its lane is free,
# the pass it waits for has ended, and fewer lanes than allowed are busy.
while :; do
  busy_lanes=" "
  running=0
  realtime_running=0
  for p in "${selected[@]}"; do
    read -r name lane _ <<<"$p"
    [ "${state[$name]}" = running ] || continue
    busy_lanes+="$lane "
    running=$((running + 1))
    realtime "$lane" && realtime_running=$((realtime_running + 1))
  done
  for p in "${selected[@]}"; do
    read -r name lane after _ command <<<"$p"
    after="${after//\\/}" # the table's line is quoted (printf %q), commas and all
    [ "${state[$name]}" = waiting ] || continue
    [ "$running" -lt "$lanes_side_by_side" ] || break
    [[ "$busy_lanes" != *" $lane "* ]] || continue
    ! realtime "$lane" || [ "$realtime_running" -lt "$realtime_side_by_side" ] || continue
    # Earlier passes of its lane, and the one it names, come first (when chosen).
    ready=1
    for q in "${selected[@]}"; do
      read -r other other_lane _ <<<"$q"
      [ "$other" = "$name" ] && break
      if { [ "$other_lane" = "$lane" ] || [[ ",$after," == *",$other,"* ]]; } && [ "${state[$other]}" != done ]; then
        ready=0
      fi
    done
    # On one lane, strictly in the table's order.
    [ "$ready" -eq 1 ] || { [ "$lanes_side_by_side" -eq 1 ] && break; continue; }
    start_pass "$name" "$lane" "$command"
    state[$name]=running
    busy_lanes+="$lane "
    running=$((running + 1))
    realtime "$lane" && realtime_running=$((realtime_running + 1))
  done
  [ "$running" -gt 0 ] || break
  wait -n || true
  for p in "${selected[@]}"; do
    name="${p%% *}"
    if [ "${state[$name]}" = running ] && [ -f "$logs/$name.result" ]; then
      wait "${pids[$name]}" || true
      state[$name]=done
      finished+=("$name")
      report "$name"
      [ "$(cut -d' ' -f1 "$logs/$name.result")" -eq 0 ] || failed+=("$name")
    fi
  done
done

# ---- The summary --------------------------------------------------------------------------
total=$((SECONDS - run_started))
echo
echo "test: ==== the run on $jobs cores, $lanes_side_by_side lane(s) side by side ===="
printf 'test: %-10s took %-12s\n' set-up "$(clock "$setup_took")"
for p in "${selected[@]}"; do
  name="${p%% *}"
  [ "${state[$name]}" = done ] && report "$name"
done
echo "test: total $(clock "$total"), load average $run_load at the start, $(load) at the end"
echo "passes: $((${#finished[@]} - ${#failed[@]})) passed, ${#failed[@]} failed"
[ ${#failed[@]} -eq 0 ] || { echo "test: failed: ${failed[*]}" >&2; exit 1; }
