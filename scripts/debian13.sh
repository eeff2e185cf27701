#!/usr/bin/env bash
# The Debian 13 pass: a Debian 13 system made with debootstrap from Debian's packages
# and kept in build-debian13/system/, with a copy of this tree in /root/src (its own
# build folders, so the host's are never touched). Inside it, as a new user of Debian
# 13 would: the normal build and its tests (scripts/test.sh --quick), the browser
# tests on a page built with Debian 13's emscripten (tests/web/run.sh), and the
# release's .deb, built on this machine's Debian 12, installed with apt, run and
# removed (tests/release/deb.test.js).
#   bash scripts/debian13.sh [--deb FILE]
#   bash scripts/debian13.sh --shell [CMD...]
#     --deb FILE   the package to install (default: the one the release pass left in
#                  build-release/stage/dist/; made with scripts/release.sh if none)
#     --shell      only copy the tree in and run CMD in it inside the system (as
#                  --shell bash scripts/windows.sh), or a shell
#   BROWSERS=...   the engines of the browser tests inside (default: chromium)
#   DEBIAN13_CACHE=DIR   where the system is kept (default: build-debian13/)
# As root. A missing or half-made system is made anew (debootstrap 2 to 6 minutes on
# a busy machine, its packages 7 more); rm -rf build-debian13 starts from nothing.
# Every mount is undone when the script ends, however it ends.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

say() { echo "debian13: $*"; }
die() {
  echo "debian13: $*" >&2
  exit 1
}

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

cache="${DEBIAN13_CACHE:-$root/build-debian13}"
system="$cache/system"
# The marker names what the system was made with; a change to it makes a new one.
made="debootstrap minbase trixie, sources with updates and security"

# One run at a time: a second one's mounts and its ending would undo the first's.
mkdir -p "$cache"
exec 9>"$cache/lock"
flock -n 9 || die "another run is using $cache"

# Undoes every mount under the system, deepest first. umount -l, since a process
# that outlived its test (a browser) may still hold one.
unmount_all() {
  local target
  awk -v top="$system/" 'index($5 "/", top) == 1 {print $5}' /proc/self/mountinfo | sort -r |
    while read -r target; do umount -l "$target" || true; done
}
mounted() { awk -v top="$system/" 'index($5 "/", top) == 1 {found = 1} END {exit !found}' /proc/self/mountinfo; }
trap unmount_all EXIT
trap 'exit 130' INT TERM

# The host's mirror, as its apt sources name it.
mirror() {
  local uri
  uri="$(sed -n "s/^URIs: *\(\S*\).*/\1/p" /etc/apt/sources.list.d/*.sources 2>/dev/null |
    grep -v security | head -n 1)"
  echo "${uri:-http://deb.debian.org/debian}"
}

make_system() {
  bash scripts/setup.sh debian13
  unmount_all
  mounted && die "something is still mounted under $system; not removing it"
  rm -rf "$system" "$system.new"
  mkdir -p "$cache"
  local url
  url="$(mirror)"
  say "making Debian 13 in $system from $url"
  debootstrap --variant=minbase --include=git,ca-certificates,sudo trixie "$system.new" "$url" \
    >"$cache/debootstrap.log" 2>&1 || { tail -n 20 "$cache/debootstrap.log" >&2; die "debootstrap failed"; }
  # The point releases' fixes come through trixie-updates and the security suite.
  rm -f "$system.new/etc/apt/sources.list"
  cat >"$system.new/etc/apt/sources.list.d/debian.sources" <<EOF
Types: deb
URIs: $url
Suites: trixie trixie-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: ${url%/debian}/debian-security
Suites: trixie-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  # A system that is thrown away on a crash needs no fsync after every file dpkg
  # writes, nor man-db's index: both cost minutes on a busy disk.
  echo force-unsafe-io >"$system.new/etc/dpkg/dpkg.cfg.d/unsafe-io"
  rm -f "$system.new/var/lib/man-db/auto-update"
  echo "$made" >"$system.new/.made"
  mv "$system.new" "$system"
}

if [ "$(cat "$system/.made" 2>/dev/null)" != "$made" ]; then
  make_system
  took "making the system"
fi

# What the system needs of the host: the kernel's file systems, the name server and
# the certificate authorities the host trusts (npm's registry is reached through
# them here).
for m in proc sys dev dev/pts dev/shm; do
  mkdir -p "$system/$m"
  mount --bind "/$m" "$system/$m"
done
cp -L /etc/resolv.conf "$system/etc/resolv.conf"
if compgen -G "/usr/local/share/ca-certificates/*.crt" >/dev/null; then
  cp /usr/local/share/ca-certificates/*.crt "$system/usr/local/share/ca-certificates/"
fi

# The tree as git sees it (tracked and untracked files, not the ignored ones), with
# the times of its files, so that a second run rebuilds only what changed. Files gone
# from the tree go from the copy; its build folders and node_modules stay.
src="$system/root/src"
mkdir -p "$src"
listing="$cache/files"
git ls-files -z -co --exclude-standard | xargs -0 -r sh -c 'for f; do [ -e "$f" ] && printf "%s\n" "$f"; done' sh |
  sort >"$listing"
(cd "$src" && find . \( -path './build*' -o -name node_modules \) -prune -o \( -type f -o -type l \) -printf '%P\n' | sort) |
  comm -23 - "$listing" | (cd "$src" && xargs -r -d '\n' rm -f)
tar -cf - --verbatim-files-from -T "$listing" | tar -xf - -C "$src"

# Every command starts from an empty environment, so nothing of the host's leaks in.
inside() {
  chroot "$system" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    NPM_CONFIG_CAFILE=/etc/ssl/certs/ca-certificates.crt "$@"
}
inside update-ca-certificates >/dev/null 2>&1 || die "update-ca-certificates failed"

if [ "$shell" -eq 1 ]; then
  [ $# -gt 0 ] || { say "the tree is in /root/src; exit the shell to unmount"; set -- bash -i; }
  inside bash -c 'cd /root/src && exec "$@"' bash "$@"
  exit
fi

# The purposes the passes inside need; wayland where this tree has it.
purposes="test web deb"
bash scripts/setup.sh --list wayland >/dev/null 2>&1 && purposes+=" wayland"

inside bash -c "cd /root/src && bash scripts/setup.sh $purposes"
took "the packages"

# The three steps run whatever the one before found, so that one run shows all that
# fails on Debian 13; the status is 1 if any failed.
failed=()
step() {
  local name="$1"
  shift
  inside bash -c 'cd /root/src && "$@"' bash "$@" || failed+=("$name")
  took "$name"
}
step "the normal build and its tests" bash scripts/test.sh --quick
step "the browser tests" env BROWSERS="${BROWSERS:-chromium}" bash tests/web/run.sh

# The release's package, from the release pass on this machine.
if [ -z "$deb" ]; then
  deb="$(ls -t build-release/stage/dist/kob-invitation_*_amd64.deb 2>/dev/null | head -n 1 || true)"
  if [ -z "$deb" ]; then
    say "no .deb from the release pass: making the release (scripts/release.sh)"
    bash scripts/release.sh --out "$cache/release" --video-frames 30
    deb="$(ls "$cache"/release/kob-invitation_*_amd64.deb)"
  fi
fi
[ -f "$deb" ] || die "no package at $deb"
rm -rf "$system/root/deb"
mkdir -p "$system/root/deb"
cp "$deb" "$system/root/deb/"
# apt reads a local package as its own unprivileged user.
chmod -R a+rX "$system/root/deb"
chmod a+x "$system/root"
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
