#!/usr/bin/env bash
# The newcomer pass: the README's commands as someone new meets them, in fresh
# minimal Debian 12 and 13 systems where nothing was installed beforehand
# (scripts/debian-system.sh; each made once and kept in the cache, each step in an
# untouched copy of its own). In every copy a user with sudo clones this tree (as it
# is, committed or not) and types, as the README says:
#   run       bash scripts/run.sh: the intro must build, start and leave its
#             screenshot, and the screenshot must be the intro's
#             (tests/newcomer/intro_screenshot.py)
#   web       bash scripts/setup.sh web, then bash scripts/web.sh: every file of the
#             site it builds must be served as built
#   bench     bash scripts/setup.sh bench, then bash scripts/bench.sh (one run of each
#             benchmark); it must print its figures
#   windows   bash scripts/setup.sh windows, then bash scripts/windows.sh: its
#             libraries built from Debian's sources, intro.exe under Wine, and its
#             screenshot the intro's
#   release   bash scripts/setup.sh release, then bash scripts/release.sh with a short
#             video: every release file
# After a purpose, the command it serves must install nothing more. run needs no
# purpose first: run.sh installs its own, which is what the newcomer meets.
#   bash scripts/newcomer.sh [--suites "bookworm trixie"] [--steps "run web bench"] [--rev REV]
#     --suites LIST   the releases (default: bookworm trixie)
#     --steps LIST    the steps, in order (default: run web bench; windows and release
#                     take longer, and the full run's own passes cover their commands)
#     --rev REV       clone that commit instead of the tree as it is
# As root. Logs and screenshots go to build-newcomer/; a step's copy is removed when
# the step ends. Each step runs whatever the one before found; the status is 1 if
# any failed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
system_name=newcomer
. scripts/cache.sh
. scripts/debian-system.sh

suites="bookworm trixie"
steps="run web bench"
rev=""
while [ $# -gt 0 ]; do
  case "$1" in
    --suites) suites="${2:?--suites needs a list}"; shift 2 ;;
    --steps) steps="${2:?--steps needs a list}"; shift 2 ;;
    --rev) rev="${2:?--rev needs a commit}"; shift 2 ;;
    -h | --help) sed -n '2,32p' "$0"; exit 0 ;;
    *) system_die "unknown option '$1' (see --help)" ;;
  esac
done
[ "$(id -u)" -eq 0 ] || system_die "run as root: debootstrap, chroot and mount need it"

bash scripts/setup.sh newcomer
out="$root/build-newcomer"
mkdir -p "$out"
user=newcomer

# ---- What the newcomer clones ----------------------------------------------------------
# The tree as git sees it (tracked and untracked files, not the ignored ones): HEAD
# itself when nothing differs from it, else a commit of the tree made on top of HEAD
# (its objects only; no branch or index of this clone changes).
snapshot() {
  if [ -n "$rev" ]; then
    git rev-parse --verify "$rev^{commit}"
    return
  fi
  if [ -z "$(git status --porcelain)" ]; then
    git rev-parse HEAD
    return
  fi
  local index tree
  index="$(mktemp)"
  rm -f "$index"
  GIT_INDEX_FILE="$index" git read-tree HEAD
  GIT_INDEX_FILE="$index" git add -A
  tree="$(GIT_INDEX_FILE="$index" git write-tree)"
  rm -f "$index"
  GIT_AUTHOR_NAME=newcomer GIT_AUTHOR_EMAIL=newcomer@localhost GIT_COMMITTER_NAME=newcomer \
    GIT_COMMITTER_EMAIL=newcomer@localhost git commit-tree "$tree" -p HEAD -m "The tree as it is"
}
commit="$(snapshot)"
system_say "the newcomer clones $(git log -1 --format='%h %s' "$commit")"

# A user with sudo, as a newcomer is, and the repository to clone in /srv.
prepare_copy() {
  local copy=$1 uid repo="$1/root/srv/kob-invitation.git"
  system_run "$copy" useradd --create-home --shell /bin/bash "$user"
  printf '%s ALL=(ALL:ALL) NOPASSWD: ALL\n' "$user" >"$copy/root/etc/sudoers.d/$user"
  chmod 0440 "$copy/root/etc/sudoers.d/$user"
  git init -q --bare "$repo"
  git push -q "$repo" "$commit:refs/heads/main"
  git --git-dir="$repo" symbolic-ref HEAD refs/heads/main
  uid="$(awk -F: -v u="$user" '$1 == u {print $3 ":" $4}' "$copy/root/etc/passwd")"
  chown -R "$uid" "$repo"
}

# What the newcomer types in the copy, in the home folder, as bash -c does.
as_newcomer() {
  system_run "$1" --user "$user" bash -c "cd && $2"
}
clone="git clone -q /srv/kob-invitation.git kob-invitation && cd kob-invitation"

# The command after a purpose finds every package there.
installs_nothing() {
  if grep -q '^setup: installing' "$1"; then
    echo "$2 installed more than its purpose: $(grep '^setup: installing' "$1" | tail -n 1)"
    return 1
  fi
}

# ---- The steps; each gets a fresh copy (COPY) and a log (LOG) ---------------------------
step_run() {
  local copy=$1 log=$2 shot="$out/debian$3-screenshot.png"
  as_newcomer "$copy" "$clone && bash scripts/run.sh" >>"$log" 2>&1 || return 1
  cp "$copy/root/home/$user/kob-invitation/out/screenshot.png" "$shot" 2>/dev/null ||
    { echo "run.sh left no out/screenshot.png" >>"$log"; return 1; }
  python3 tests/newcomer/intro_screenshot.py "$shot" >>"$log" 2>&1
}

step_web() {
  local copy=$1 log=$2 port
  # A port that is free now; the copy shares this machine's network.
  port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
  as_newcomer "$copy" "$clone && bash scripts/setup.sh web" >>"$log" 2>&1 || return 1
  as_newcomer "$copy" "cd kob-invitation && { PORT=$port bash scripts/web.sh >web.log 2>&1 & }
    server=\$!
    until grep -q '^web: serving' web.log; do
      kill -0 \$server 2>/dev/null || { cat web.log; exit 1; }
      sleep 1
    done
    cat web.log
    python3 - $port build-web/site <<'EOF'
import os, sys, urllib.request
port, site = sys.argv[1], sys.argv[2]
files = sorted(os.path.relpath(os.path.join(d, f), site) for d, _, fs in os.walk(site) for f in fs)
for name in files:
    with urllib.request.urlopen(f'http://127.0.0.1:{port}/{name}', timeout=30) as answer:
        body = answer.read()
    with open(os.path.join(site, name), 'rb') as f:
        if body != f.read():
            sys.exit(f'web: /{name} is served other than it was built')
print(f'web: the server on port {port} served all {len(files)} files of the site as built')
EOF
    status=\$?
    kill \$server
    exit \$status" >"$log.web" 2>&1 || { cat "$log.web" >>"$log"; return 1; }
  cat "$log.web" >>"$log"
  installs_nothing "$log.web" web.sh >>"$log"
}

step_bench() {
  local copy=$1 log=$2
  as_newcomer "$copy" "$clone && bash scripts/setup.sh bench" >>"$log" 2>&1 || return 1
  as_newcomer "$copy" "cd kob-invitation && INTRO_BENCH_STARTUP_RUNS=1 INTRO_CAPTURE_BENCH_RUNS=1 \
    INTRO_CAPTURE_BENCH_FRAMES=120 bash scripts/bench.sh" >"$log.bench" 2>&1 || { cat "$log.bench" >>"$log"; return 1; }
  cat "$log.bench" >>"$log"
  installs_nothing "$log.bench" bench.sh >>"$log" || return 1
  grep -q 'intro-capture to capture.wav: median' "$log.bench" ||
    { echo "bench.sh printed no capture figure" >>"$log"; return 1; }
}

step_windows() {
  local copy=$1 log=$2 shot="$out/debian$3-windows-screenshot.png"
  as_newcomer "$copy" "$clone && bash scripts/setup.sh windows" >>"$log" 2>&1 || return 1
  as_newcomer "$copy" "cd kob-invitation && bash scripts/windows.sh" >"$log.windows" 2>&1 ||
    { cat "$log.windows" >>"$log"; return 1; }
  cat "$log.windows" >>"$log"
  installs_nothing "$log.windows" windows.sh >>"$log" || return 1
  cp "$copy/root/home/$user/kob-invitation/out/screenshot.png" "$shot" 2>/dev/null ||
    { echo "windows.sh left no out/screenshot.png" >>"$log"; return 1; }
  python3 tests/newcomer/intro_screenshot.py "$shot" >>"$log" 2>&1
}

step_release() {
  local copy=$1 log=$2
  as_newcomer "$copy" "$clone && bash scripts/setup.sh release" >>"$log" 2>&1 || return 1
  as_newcomer "$copy" "cd kob-invitation && bash scripts/release.sh --video-frames 30 &&
    test \$(ls dist | wc -l) -eq 5" >"$log.release" 2>&1 || { cat "$log.release" >>"$log"; return 1; }
  cat "$log.release" >>"$log"
  installs_nothing "$log.release" release.sh >>"$log"
}

# ---- Each release, each step ------------------------------------------------------------
for step in $steps; do
  declare -F "step_$step" >/dev/null || system_die "unknown step '$step' (see --help)"
done
failed=()
for suite in $suites; do
  number="$(system_suite_number "$suite")"
  started=$SECONDS
  system_base "$suite"
  base="$system_path"
  [ $((SECONDS - started)) -lt 2 ] ||
    system_say "Debian $number: the minimal system took $((SECONDS - started)) s"
  for step in $steps; do
    started=$SECONDS
    copy="$out/copy"
    log="$out/debian$number-$step.log"
    rm -f "$log" "$log".*
    system_copy "$copy" "$base"
    prepare_copy "$copy"
    if "step_$step" "$copy" "$log" "$number"; then
      result=passed
    else
      result=FAILED
      failed+=("Debian $number $step")
      tail -n 30 "$log" | sed 's/^/  | /'
    fi
    system_remove "$copy"
    seconds=$((SECONDS - started))
    system_say "Debian $number $step took $((seconds / 60)) min $((seconds % 60)) s: $result (log: ${log#"$root"/})"
  done
done
[ ${#failed[@]} -eq 0 ] || system_die "failed: $(printf '%s; ' "${failed[@]}")"
system_say "all passed"
