# Debian systems for the passes that need one of their own, sourced by
# scripts/debian13.sh and scripts/newcomer.sh (as root):
#   system_base SUITE         a fresh minimal system of SUITE (bookworm, trixie), as a
#                             newcomer's is: debootstrap's minbase with git,
#                             ca-certificates and sudo, and the suite's updates and
#                             security sources. Made once, then kept in the cache
#                             (scripts/cache.sh) as systems/debianN-KEY.
#   system_layer NAME LOWER KEYTEXT COMMAND...
#                             what COMMAND adds, run inside a copy of LOWER, kept the
#                             same way as systems/NAME-KEY (KEY from KEYTEXT and LOWER)
#   system_copy DIR LOWER [--keep]
#                             a copy of LOWER in DIR/root, ready to enter: LOWER stays
#                             untouched below, every change goes to DIR/upper above
#                             (--keep: the last copy's changes, if it was of LOWER)
#   system_run DIR [--user NAME] COMMAND...
#                             COMMAND inside DIR's copy, from an empty environment
#   system_bind DIR FOLDER PATH   FOLDER of this machine at PATH inside DIR's copy
#   system_release DIR        ends DIR's processes and undoes its mounts
#   system_remove DIR         releases DIR's copy and removes it
# system_base and system_layer leave the system's lower folders (a list for
# system_copy) in $system_path. A run holds each system it uses (a shared lock) until it
# ends, so no other run removes it meanwhile; a system made anew removes the older ones
# of its name that no run holds. Copies are overlay mounts, so a fresh one costs
# nothing and removing DIR gives the untouched system back. The .deb files that copies
# download are kept in the cache (debs/SUITE/) and handed to the next copies, so each
# package is downloaded once; nothing is installed by that.
# Every copy is released when the sourcing script exits, however it exits.

. "$(dirname "${BASH_SOURCE[0]}")/debian-mirror.sh"

system_say() { echo "${system_name:-system}: $*"; }
system_die() {
  echo "${system_name:-system}: $*" >&2
  exit 1
}

# Holds DIR for this run (a shared lock on DIR.lock, kept until the script ends),
# making it first with MAKER DIR.new ARGS... if it is not there. Lock files are never
# removed, so every run locks the same one.
system_hold() {
  local dir=$1 maker=$2 fd
  shift 2
  mkdir -p "${dir%/*}"
  exec {fd}>"$dir.lock"
  flock -s "$fd"
  [ -d "$dir" ] && return 0
  # To make it, the lock becomes exclusive (another run may have made it meanwhile).
  flock -x "$fd"
  if [ ! -d "$dir" ]; then
    system_remove "$dir.new"
    "$maker" "$dir.new" "$@" || { system_remove "$dir.new"; system_die "could not make ${dir##*/}"; }
    mv "$dir.new" "$dir"
    system_prune "$dir"
  fi
  flock -s "$fd"
}

# Removes the other systems of DIR's name (NAME-KEY) that no run holds.
system_prune() {
  local dir=$1 other fd hex='[0-9a-f]'
  local pattern="${dir%-*}-$hex$hex$hex$hex$hex$hex$hex$hex$hex$hex$hex$hex"
  for other in $pattern; do
    [ -d "$other" ] && [ "$other" != "$dir" ] || continue
    exec {fd}>"$other.lock"
    if flock -xn "$fd"; then
      system_say "removing ${other##*/}, which ${dir##*/} replaces"
      rm -rf --one-file-system "$other"
    fi
    exec {fd}>&-
  done
}

system_suite_number() {
  case "$1" in
    bookworm) echo 12 ;;
    trixie) echo 13 ;;
    *) system_die "unknown suite '$1'" ;;
  esac
}

system_base() {
  local suite=$1 mirror key
  mirror="$(debian_mirror)"
  key="$(cache_key "$suite" "$mirror" "$(declare -f system_make_base)")"
  system_hold "$cache_root/systems/debian$(system_suite_number "$suite")-$key" \
    system_make_base "$suite" "$mirror"
  system_path="$cache_root/systems/debian$(system_suite_number "$suite")-$key"
}

system_make_base() {
  local dir=$1 suite=$2 mirror=$3 log="$cache_root/systems/debian$(system_suite_number "$2").log"
  command -v debootstrap >/dev/null || system_die "debootstrap is missing (bash scripts/setup.sh debian13)"
  system_say "making a minimal Debian $(system_suite_number "$suite") ($suite) from $mirror (debootstrap)"
  mkdir -p "$cache_root/debootstrap/$suite"
  debootstrap --variant=minbase --include=git,ca-certificates,sudo \
    --cache-dir="$cache_root/debootstrap/$suite" "$suite" "$dir" "$mirror" >"$log" 2>&1 ||
    { tail -n 20 "$log" >&2; return 1; }
  # As Debian's installer writes them: the point releases' fixes come through the
  # updates and security suites.
  rm -f "$dir/etc/apt/sources.list"
  cat >"$dir/etc/apt/sources.list.d/debian.sources" <<EOF
Types: deb
URIs: $mirror
Suites: $suite $suite-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: ${mirror%/debian}/debian-security
Suites: $suite-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  # A copy that is thrown away after a crash needs no fsync after every file dpkg
  # writes: on a busy disk that costs minutes. (The one change a newcomer's system
  # does not have; it changes nothing but the speed.)
  echo force-unsafe-io >"$dir/etc/dpkg/dpkg.cfg.d/unsafe-io"
}

system_layer() {
  local name=$1 lower=$2 keytext=$3 key
  shift 3
  key="$(cache_key "$lower" "$keytext")"
  system_hold "$cache_root/systems/$name-$key" system_make_layer "$lower" "$@"
  system_path="$cache_root/systems/$name-$key:$lower"
}

system_make_layer() {
  local dir=$1 lower=$2
  shift 2
  system_copy "$dir.copy" "$lower"
  system_run "$dir.copy" "$@" || { system_remove "$dir.copy"; return 1; }
  system_release "$dir.copy"
  rm -rf "$dir.copy/upper/tmp/"* 2>/dev/null || true
  mv "$dir.copy/upper" "$dir"
  system_remove "$dir.copy"
}

system_copies=()
trap 'for system_dir in "${system_copies[@]}"; do system_release "$system_dir"; done' EXIT
trap 'exit 130' INT TERM

# The lowest folder of a list (the base), and its suite.
system_suite_of() {
  (. "${1##*:}/etc/os-release" && echo "$VERSION_CODENAME")
}

system_copy() {
  local dir=$1 lower=$2 debs suite m
  # --keep: the changes of the last copy stay, if it was a copy of the same system.
  if [ "${3:-}" != --keep ] || [ "$(cat "$dir/lower" 2>/dev/null)" != "$lower" ]; then
    system_remove "$dir"
  else
    system_release "$dir"
  fi
  mkdir -p "$dir"
  echo "$lower" >"$dir/lower"
  suite="$(system_suite_of "$lower")"
  debs="$cache_root/debs/$suite"
  mkdir -p "$dir/upper/var/cache/apt/archives" "$dir/work" "$dir/root" "$debs"
  echo "$suite" >"$dir/suite"
  # The packages downloaded before, as links (before the mount: an overlay's upper
  # folder is not to be changed while it is mounted).
  find "$debs" -maxdepth 1 -name '*.deb' -exec cp -l -t "$dir/upper/var/cache/apt/archives/" {} +
  mount -t overlay overlay -o "lowerdir=$lower,upperdir=$dir/upper,workdir=$dir/work" "$dir/root" ||
    system_die "could not mount a copy of the system in $dir"
  system_copies+=("$dir")
  # What the system needs of the machine: the kernel's file systems, the name server,
  # the machine's name (sudo looks it up) and the certificate authorities the machine
  # trusts (npm's registry is reached through them here).
  for m in proc sys dev dev/pts dev/shm; do
    mkdir -p "$dir/root/$m"
    mount --bind "/$m" "$dir/root/$m"
  done
  cp -L /etc/resolv.conf "$dir/root/etc/resolv.conf"
  cp -L /etc/hosts "$dir/root/etc/hosts"
  if compgen -G "/usr/local/share/ca-certificates/*.crt" >/dev/null; then
    cp /usr/local/share/ca-certificates/*.crt "$dir/root/usr/local/share/ca-certificates/"
    system_run "$dir" update-ca-certificates >/dev/null 2>&1 || system_die "update-ca-certificates failed"
  fi
}

system_bind() {
  mkdir -p "$2" "$1/root$3"
  mount --bind "$2" "$1/root$3"
}

# Every command starts from an empty environment, so nothing of this machine's leaks
# in; --user runs it as that user (who has a home in /home).
system_run() {
  local dir=$1 as=() home=/root
  shift
  if [ "${1:-}" = --user ]; then
    as=(runuser -u "$2" --)
    home="/home/$2"
    shift 2
  fi
  chroot "$dir/root" "${as[@]}" /usr/bin/env -i HOME="$home" USER="${as[2]:-root}" \
    LOGNAME="${as[2]:-root}" LANG=C.UTF-8 TERM="${TERM:-dumb}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    NPM_CONFIG_CAFILE=/etc/ssl/certs/ca-certificates.crt "$@"
}

# The mount points under a folder, deepest first.
system_mounts_under() {
  awk -v top="$1" '$5 == top || index($5, top "/") == 1 {print $5}' /proc/self/mountinfo | sort -r
}

# Removes a copy: released first, and never while anything is mounted under it (a
# folder of this machine bound there would be emptied with it).
system_remove() {
  local target
  system_release "$1"
  system_mounts_under "$(realpath -m "$1")" | while read -r target; do umount -l "$target" || true; done
  [ -z "$(system_mounts_under "$(realpath -m "$1")")" ] || system_die "something is still mounted under $1; not removing it"
  rm -rf --one-file-system "$1"
}

system_release() {
  local dir=$1 root pid target f debs
  [ -d "$dir/root" ] || return 0
  root="$(realpath "$dir/root")"
  # Whatever still runs in the copy (a browser or a Wine server that outlived its
  # test) was started there by this run.
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$root" ] && { kill -TERM "$pid" 2>/dev/null || true; }
  done
  sleep 0.2
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$root" ] && { kill -KILL "$pid" 2>/dev/null || true; }
  done
  system_mounts_under "$root" | while read -r target; do umount -l "$target" || true; done
  # The packages this copy downloaded go to the cache for the next copies.
  [ -f "$dir/suite" ] || return 0
  debs="$cache_root/debs/$(cat "$dir/suite")"
  for f in "$dir"/upper/var/cache/apt/archives/*.deb; do
    [ -f "$f" ] || continue
    # A file the cache has already (another copy handed it in) stays as it is there;
    # under set -e a failed ln here ended the caller without a word.
    if [ "$(stat -c %h "$f")" -eq 1 ]; then
      mkdir -p "$debs"
      ln "$f" "$debs/" 2>/dev/null || true
    fi
    rm -f "$f"
  done
}
