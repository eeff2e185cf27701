#!/usr/bin/env bash
# The Debian 13 pass: a Debian 13 system with the packages of the passes inside (the
# purposes test, web, deb and wayland), made from Debian's packages and kept in the
# cache outside the clone (scripts/debian-system.sh: the minimal system, and the
# packages as a layer over it, each made once). A copy of it in build-debian13/ gets
# a copy of this tree in /root/src. Inside, as a new user of Debian 13 would: the
# normal build and its tests (scripts/test.sh --quick), the browser tests on a page
# built with Debian 13's emscripten (tests/web/run.sh), and the release's .deb, built
# on this machine, installed with apt, run and removed (tests/release/deb.test.js).
#   bash scripts/debian13.sh [--deb FILE]
#   bash scripts/debian13.sh --shell [CMD...]
#     --deb FILE   the package to install (default: the one the release pass left in
#                  build-release/stage/dist/; made with scripts/release.sh if none)
#     --shell      only copy the tree in and run CMD in it inside the system (as
#                  --shell bash scripts/windows.sh), or a shell
#   BROWSERS=...   the engines of the browser tests inside (default: chromium)
# As root. The copy's changes (its build folders, what a shell installed) stay in
# build-debian13/ for the next run while the system is the same; rm -rf
# build-debian13 starts from a fresh copy. Inside, ccache and npm keep their caches
# in the cache too. Every mount is undone when the script ends, however it ends.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
system_name=debian13
. scripts/cache.sh
. scripts/debian-system.sh
say() { system_say "$@"; }
die() { system_die "$@"; }

deb=""
shell=0
while [ $# -gt 0 ]; do
  case "$1" in
    --deb) deb="$(realpath "${2:?--deb needs a file}")"; shift 2 ;;
    --shell) shell=1; shift; break ;;
    -h | --help) sed -n '2,20p' "$0"; exit 0 ;;
    *) die "unknown option '$1' (see --help)" ;;
  esac
done
[ "$(id -u)" -eq 0 ] || die "run as root: debootstrap, chroot and mount need it"

# Each step says how long it took.
started=$SECONDS
took() {
  local seconds=$((SECONDS - started))
  say "$1 took $((seconds / 60)) min $((seconds % 60)) s"
  started=$SECONDS
}

bash scripts/setup.sh debian13
system_base trixie
base="$system_path"
# The purposes the passes inside need; wayland where this tree has it. The layer is
# made anew when their list of packages changes.
purposes="test web deb"
bash scripts/setup.sh --list wayland >/dev/null 2>&1 && purposes+=" wayland"
# shellcheck disable=SC2086
system_layer debian13-packages "$base" "$(bash scripts/setup.sh --list $purposes)" \
  bash -c "$(cat scripts/setup.sh)" setup $purposes
took "the system"

copy="$root/build-debian13"
system_copy "$copy" "$system_path" --keep
system_bind "$copy" "$cache_root/ccache" /root/.cache/kob-invitation/ccache
system_bind "$copy" "$cache_root/npm/debian13" /root/.npm

# The tree as git sees it (tracked and untracked files, not the ignored ones), with
# the times of its files, so that a second run rebuilds only what changed. Files gone
# from the tree go from the copy; its build folders and node_modules stay.
src="$copy/root/root/src"
mkdir -p "$src"
listing="$copy/files"
git ls-files -z -co --exclude-standard | xargs -0 -r sh -c 'for f; do [ -e "$f" ] && printf "%s\n" "$f"; done' sh |
  sort >"$listing"
(cd "$src" && find . \( -path './build*' -o -name node_modules \) -prune -o \( -type f -o -type l \) -printf '%P\n' | sort) |
  comm -23 - "$listing" | (cd "$src" && xargs -r -d '\n' rm -f)
tar -cf - --verbatim-files-from -T "$listing" | tar -xf - -C "$src"

inside() { system_run "$copy" bash -c 'cd /root/src && "$@"' bash "$@"; }

if [ "$shell" -eq 1 ]; then
  [ $# -gt 0 ] || { say "the tree is in /root/src; exit the shell to unmount"; set -- bash -i; }
  inside "$@"
  exit
fi

inside bash scripts/setup.sh $purposes
took "the packages"

# The three steps run whatever the one before found, so that one run shows all that
# fails on Debian 13; the status is 1 if any failed.
failed=()
step() {
  local name="$1"
  shift
  inside "$@" || failed+=("$name")
  took "$name"
}
step "the normal build and its tests" bash scripts/test.sh --quick
step "the browser tests" env BROWSERS="${BROWSERS:-chromium}" bash tests/web/run.sh

# The release's package, from the release pass on this machine.
if [ -z "$deb" ]; then
  deb="$(ls -t build-release/stage/dist/kob-invitation_*_amd64.deb 2>/dev/null | head -n 1 || true)"
  if [ -z "$deb" ]; then
    say "no .deb from the release pass: making the release (scripts/release.sh)"
    bash scripts/release.sh --out "$copy/release" --video-frames 30
    deb="$(ls "$copy"/release/kob-invitation_*_amd64.deb)"
  fi
fi
[ -f "$deb" ] || die "no package at $deb"
rm -rf "$copy/root/root/deb"
mkdir -p "$copy/root/root/deb"
cp "$deb" "$copy/root/root/deb/"
# apt reads a local package as its own unprivileged user.
chmod -R a+rX "$copy/root/root/deb"
chmod a+x "$copy/root/root"
version="$(dpkg-deb -f "$deb" Version)"
# The time its entries carry, for the test that reads them.
epoch="$(date -d "$(dpkg-deb --fsys-tarfile "$deb" | TZ=UTC tar -tv --full-time | awk 'NR == 1 {print $4, $5, "UTC"}')" +%s)"
say "the package: ${deb#"$root"/} ($version)"
# pngjs comes from the browser tests' lock file, which the step above installs. The
# system has no arm64 architecture, so the amd64 package is the one tested.
step "the package's tests" env RELEASE_DIST=/root/deb RELEASE_VERSION="$version" RELEASE_ARCHITECTURES=amd64 \
  SOURCE_DATE_EPOCH="$epoch" MESA_SHADER_CACHE_DISABLE=true \
  bash -c '(cd tests/web && { [ -d node_modules/pngjs ] || npm ci --no-audit --no-fund --loglevel=error; }) &&
    bash scripts/with-xvfb.sh node --test --test-concurrency=1 tests/release/deb.test.js'

[ ${#failed[@]} -eq 0 ] || die "failed on Debian 13: $(printf '%s; ' "${failed[@]}")"
say "all passed"
