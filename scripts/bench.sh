#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs them under a private X server. They print
# figures; nothing here passes or fails on a figure.
#   bash scripts/bench.sh               frame cost (unscaled, 2x, 3x), start-up, pacing, capture
#   bash scripts/bench.sh --callgrind   also an instruction profile of 60 frames (slow)
#   bash scripts/bench.sh --web BASE    instead, the page against BASE's (scripts/bench-web.sh)
# Environment: INTRO_BENCH_BUILD_DIR (default build-bench), INTRO_BENCH_FRAMES (frames
# per run, at least 1200), INTRO_BENCH_STARTUP_RUNS (default 7),
# INTRO_CAPTURE_BENCH_FRAMES (default 600), INTRO_CAPTURE_BENCH_RUNS (default 3).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

[ "${1:-}" = "--web" ] && { shift; exec bash scripts/bench-web.sh "$@"; }
callgrind=0
for arg in "$@"; do
  case "$arg" in
    --callgrind) callgrind=1 ;;
    *) echo "usage: $0 [--callgrind | --web BASE]" >&2; exit 2 ;;
  esac
done

bash scripts/setup.sh bench
build="${INTRO_BENCH_BUILD_DIR:-build-bench}"
frames="${INTRO_BENCH_FRAMES:-1200}"
[ "$frames" -ge 1200 ] || frames=1200
runs="${INTRO_BENCH_STARTUP_RUNS:-7}"

# The preset "bench" of CMakePresets.json, in its own folder or in the one asked for
# (another checkout's build, say, to bench it beside this one).
if [ -n "${INTRO_BENCH_BUILD_DIR:-}" ]; then
  cmake --preset bench -B "$build" >/dev/null
  build_in=(cmake --build "$build")
else
  cmake --preset bench >/dev/null
  build_in=(cmake --build --preset bench)
fi
targets=(frame_bench startup_bench run_frames)
# Every target with a rule: "cmake --build --target help" lists only the top-level
# ones, and intro-capture, which "all" depends on, is not among them.
known_targets="$(ninja -C "$build" -t targets all)"
have_target() { grep -q "^$1:" <<<"$known_targets"; }
have_target frame_pacing && targets+=(frame_pacing)
have_target intro-capture && targets+=(intro-capture)
"${build_in[@]}" -j 2 --target "${targets[@]}"

export MESA_SHADER_CACHE_DISABLE=true
export ALSOFT_DRIVERS=null
xrun() { bash scripts/with-xvfb.sh "$@"; }

echo "bench: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "bench: Mesa llvmpipe, no GPU: the figures are dominated by software rasterisation"

echo
echo "\$ scripts/with-xvfb.sh $build/bench/frame_bench $frames"
xrun "$build/bench/frame_bench" "$frames" | grep -v '^INFO: '

# On screens scaled 2 and 3 (on a screen the window fits) the frame is magnified into
# a larger framebuffer: the figures that change, and the copy's own cost.
for scale in 2 3; do
  echo
  echo "\$ INTRO_XVFB_SCREEN=2560x1600 scripts/with-xvfb.sh $build/bench/frame_bench --scale $scale $frames"
  INTRO_XVFB_SCREEN=2560x1600 xrun "$build/bench/frame_bench" --scale "$scale" "$frames" |
    grep -E '^screen scale|^frames per second|^CPU per frame|magnifying copy|^frame time'
done

echo
echo "\$ scripts/with-xvfb.sh $build/bench/startup_bench $runs"
xrun "$build/bench/startup_bench" "$runs"

# The intro as a whole process (its own start-up, loop and exit): the wall time of
# 1200 uncapped frames, the CPU time of 600 frames at its own 60 fps, and its memory
# at frame 150. Medians of three runs each, since the machines are shared.
echo
echo "\$ scripts/with-xvfb.sh $build/bench/run_frames 1200 --uncapped   (and 600 capped, 160 --memory-at 150)"
xrun bash -s "$build/bench/run_frames" <<'EOF'
set -u
run=$1
median() { sort -g | sed -n 2p; }
for i in 1 2 3; do
  start=$(date +%s%N)
  "$run" 1200 --uncapped >/dev/null 2>&1
  echo "$(( ($(date +%s%N) - start) / 1000000 ))"
done | median | awk '{ printf "whole process, 1200 frames uncapped: %.2f s wall (median of 3)\n", $1 / 1000 }'
for i in 1 2 3; do
  "$run" 600 2>&1 >/dev/null | sed -n 's/.*process CPU \([0-9.]*\) s/\1/p'
done | median | awk '{ printf "whole process, 600 frames capped at 60 fps: %.2f s CPU (median of 3)\n", $1 }'
for i in 1 2 3; do
  "$run" 160 --memory-at 150 2>&1 >/dev/null | sed -n 's/.*anonymous \([0-9.]*\) MB/\1/p'
done | median | awk '{ printf "memory at frame 150: %.1f MB anonymous (median of 3)\n", $1 }'
EOF

if [ -x "$build/bench/frame_pacing" ]; then
  echo
  echo "\$ scripts/with-xvfb.sh $build/bench/frame_pacing 20"
  xrun "$build/bench/frame_pacing" 20 | grep -v '^INFO: '
fi

# Capture speed: intro-capture without any display (no DISPLAY, so an EGL surfaceless
# context), into PNG frames, into an MP4 and into a WAV alone, each several times.
# The figure is the closing line's rate, from the first frame until every output is
# complete (start-up excluded), and its median over the runs.
echo
capture="$build/intro-capture"
cap_frames="${INTRO_CAPTURE_BENCH_FRAMES:-600}"
cap_runs="${INTRO_CAPTURE_BENCH_RUNS:-3}"
if [ -x "$capture" ]; then
  out="$(mktemp -d)"
  for target in frames capture.mp4 capture.wav; do
    echo "\$ env -u DISPLAY $capture --frames $cap_frames -C $root $out/$target  ($cap_runs runs)"
    rates=()
    for ((run = 1; run <= cap_runs; run++)); do
      rm -rf "${out:?}/$target"
      if env -u DISPLAY "$capture" --frames "$cap_frames" -C "$root" "$out/$target" >"$out/log.txt" 2>&1; then
        rates+=("$(sed -n 's/.* \([0-9.]*\) frames\/s: .*/\1/p' "$out/log.txt")")
      else
        echo "intro-capture failed; its output:"; tail -n 20 "$out/log.txt"
      fi
    done
    if [ ${#rates[@]} -gt 0 ]; then
      printf '%s\n' "${rates[@]}" | sort -n | awk -v t="$target" '{ r[NR] = $1 } END {
        printf "intro-capture to %s: median %.1f frames/s (runs:", t, r[int((NR + 1) / 2)]
        for (i = 1; i <= NR; i++) printf " %.1f", r[i]
        print ")" }'
    fi
  done
  rm -rf "$out"
else
  echo "intro-capture: not built (tools/capture); no capture speed measured"
fi

if [ "$callgrind" -eq 1 ]; then
  command -v valgrind >/dev/null || { echo "bench: valgrind is missing" >&2; exit 1; }
  profile="$build/bench/callgrind.out"
  echo
  echo "\$ scripts/with-xvfb.sh valgrind --tool=callgrind --toggle-collect='*ProfiledFrames*' $build/bench/frame_bench --profile 60"
  xrun valgrind --tool=callgrind '--toggle-collect=*ProfiledFrames*' --callgrind-out-file="$profile" \
    "$build/bench/frame_bench" --profile 60 >/dev/null 2>"$build/bench/callgrind.log"
  callgrind_annotate --inclusive=yes "$profile" 2>/dev/null | head -n 40
  echo "(instructions of 60 frames; the whole profile: callgrind_annotate $profile)"
fi
