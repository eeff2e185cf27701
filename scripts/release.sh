#!/usr/bin/env bash
# Makes the release files in dist/, the same bytes on every run of one commit:
#   kob-invitation_V_amd64.deb            the Debian package, for 64-bit PCs
#   kob-invitation_V_arm64.deb            and for 64-bit ARM (Raspberry Pi OS and others)
#   kob-invitation-V-windows-x64.zip      intro.exe, gfx/, sfx/ and a readme
#   kob-invitation-V-web.zip              the web page, index.html at its root
#   kob-invitation-V-2160x1440.mp4        frames 1 to 3500 (one scroller cycle), 3x
#   SHA256SUMS                            of all of them
# V is the version in the top CMakeLists.txt's project(). Every file carries the
# last commit's time (SOURCE_DATE_EPOCH, unless the caller sets it).
#   bash scripts/release.sh [--out DIR] [--video-frames N]
#     --out DIR           write there instead of dist/ (a new or empty folder, or
#                         one holding an earlier release, whose files are replaced)
#     --video-frames N    a shorter video, for tests (default 3500)
# Builds in build-release/ (native), build-release-arm64/ (Debian's arm64 cross
# compilers over its multiarch libraries), build-release-web/ (emscripten) and
# build-windows/ (mingw-w64, scripts/windows.sh), always at the same paths; missing
# Debian packages are installed first (setup.sh release).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

say() { echo "release: $*"; }
die() {
  echo "release: $*" >&2
  exit 1
}
# Runs a step with its output in build-release/logs/NAME.log, shown if it fails.
quietly() {
  local name="$1" log="$root/build-release/logs/$1.log"
  shift
  mkdir -p "${log%/*}"
  "$@" >"$log" 2>&1 || { tail -n 40 "$log" >&2; die "$name failed; its whole log: $log"; }
}
# Bash 5.2 would put the matched text for '&' in a ${text//pattern/value}.
shopt -u patsub_replacement 2>/dev/null || true

out="$root/dist"
video_frames=3500
while [ $# -gt 0 ]; do
  case "$1" in
    --out) out="${2:?--out needs a folder}"; shift 2 ;;
    --video-frames) video_frames="${2:?--video-frames needs a number}"; shift 2 ;;
    -h | --help) sed -n '2,18p' "$0"; exit 0 ;;
    *) die "unknown option '$1' (see --help)" ;;
  esac
done
[[ "$video_frames" =~ ^[1-9][0-9]*$ ]] || die "--video-frames: '$video_frames' is not a whole number above 0"
out="$(realpath -m "$out")"

# Refuse a folder that holds anything but an earlier release: its files would be
# mixed into this one's SHA256SUMS or overwritten.
if [ -d "$out" ]; then
  for file in "$out"/* "$out"/.[!.]*; do
    [ -e "$file" ] || [ -L "$file" ] || continue
    case "${file##*/}" in
      kob-invitation[-_]*.deb | kob-invitation-*.zip | kob-invitation-*.mp4 | SHA256SUMS) ;;
      *) die "$out holds ${file##*/}, which is no release file; give a new or empty folder" ;;
    esac
  done
fi

bash scripts/setup.sh release

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct 2>/dev/null)" ||
    die "no git history to date the release by; set SOURCE_DATE_EPOCH"
fi
export SOURCE_DATE_EPOCH
if [ -n "$(git -C "$root" status --porcelain --untracked-files=no 2>/dev/null)" ]; then
  say "warning: the tree has uncommitted changes; the files are dated by the last commit"
fi
# Timestamps in zip entries are local time; the deb's and the man page's are UTC.
export TZ=UTC LC_ALL=C
umask 022
jobs="$(nproc 2>/dev/null || echo 2)"
stage="$root/build-release/stage"
rm -rf "$stage"
mkdir -p "$stage/dist"

# Files as the archives hold them: folders 0755, files 0644 but for the programs
# named after the folder (0755), all dated by SOURCE_DATE_EPOCH.
normalise_tree() {
  local folder="$1" program
  shift
  find "$folder" -type d -exec chmod 0755 {} +
  find "$folder" -type f -exec chmod 0644 {} +
  for program in "$@"; do chmod 0755 "$folder/$program"; done
  find "$folder" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

# Replaces @NAME@ in a template for each NAME=value argument.
fill() {
  local template="$1" target="$2" text
  shift 2
  text="$(cat "$template")"
  for pair in "$@"; do text="${text//@${pair%%=*}@/${pair#*=}}"; done
  printf '%s\n' "$text" >"$target"
}

# A zip of a folder's contents (its programs named after the target) with fixed
# order, times and attributes.
zip_tree() {
  local folder="$1" target="$2"
  shift 2
  normalise_tree "$folder" "$@"
  rm -f "$target"
  (cd "$folder" && find . -mindepth 1 -printf '%P\n' | sort | zip -q -X -9 "$target" -@)
}

# ---- The native build: the intro and intro-capture ----------------------------------
say "building the intro (build-release/)"
# Hardened as Debian builds its packages, with no build paths (CMakePresets.json).
quietly configure cmake --preset release
quietly build cmake --build --preset release -j "$jobs"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-release/CMakeCache.txt)"
[ -n "$version" ] || die "the top CMakeLists.txt's project() gives no VERSION"
say "version $version, dated $(date -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S UTC')"
date_rfc2822="$(date -R -d "@$SOURCE_DATE_EPOCH")"
date_day="$(date -d "@$SOURCE_DATE_EPOCH" +%Y-%m-%d)"

# The arm64 intro, cross-built as the native one is (CMakePresets.json).
say "building the arm64 intro (build-release-arm64/)"
quietly configure-arm64 cmake --preset release-arm64
quietly build-arm64 cmake --build --preset release-arm64 -j "$jobs"

# ---- The Debian packages -------------------------------------------------------------
# One for each Debian architecture: make_deb ARCH PROGRAM, PROGRAM being the intro
# built for it.
make_deb() {
  local arch="$1" program="$2"
  local package=kob-invitation
  local deb="$stage/deb-$arch"
  local tree="$deb/root"
  local doc="$tree/usr/share/doc/$package"
  # The architecture's GNU type names its tools (the warning that the compiler in CC
  # is another architecture's does not concern a name).
  local gnu_type
  gnu_type="$(dpkg-architecture -a "$arch" -q DEB_HOST_GNU_TYPE 2>/dev/null)" ||
    die "dpkg-architecture knows no architecture $arch"
  mkdir -p "$tree/DEBIAN" "$tree/usr/bin" "$tree/usr/lib/$package" "$tree/usr/share/$package" \
    "$tree/usr/share/applications" "$tree/usr/share/icons/hicolor/128x128/apps" \
    "$tree/usr/share/man/man6" "$doc"
  # As Debian's own packages strip: no symbols, no compiler notes.
  "$gnu_type-strip" --strip-unneeded --remove-section=.comment --remove-section=.note \
    -o "$tree/usr/lib/$package/intro" "$program"
  cp -r gfx sfx "$tree/usr/share/$package/"
  fill packaging/kob-invitation.sh "$tree/usr/bin/$package" "VERSION=$version"
  # The launcher sources the sound-device rule that the project's scripts use.
  cp scripts/sound-device.sh "$tree/usr/lib/$package/sound-device.sh"
  cp packaging/kob-invitation.desktop "$tree/usr/share/applications/$package.desktop"
  # The emblem is the icon; the desktop looks for it at its own size.
  [ "$(od -An -tx1 -j16 -N8 gfx/kob.png | tr -d ' \n')" = "0000008000000080" ] ||
    die "gfx/kob.png is not 128 x 128, the icon's size"
  cp gfx/kob.png "$tree/usr/share/icons/hicolor/128x128/apps/$package.png"
  fill packaging/kob-invitation.6 "$deb/$package.6" "VERSION=$version" "DATE=$date_day"
  gzip -9n <"$deb/$package.6" >"$tree/usr/share/man/man6/$package.6.gz"
  fill packaging/README.linux.txt "$doc/README" "VERSION=$version" "ARCHITECTURE=$arch"
  cp packaging/copyright "$doc/copyright"
  fill packaging/changelog.in "$deb/changelog" "VERSION=$version" "CHANGELOG_DATE=$date_rfc2822"
  gzip -9n <"$deb/changelog" >"$doc/changelog.gz"

  # Depends: the packages holding the libraries the binary links, at the versions
  # its symbols need. dpkg-shlibdeps reads a debian/control, so it gets one, and the
  # architecture from dpkg-architecture's environment: it then looks for the
  # libraries in that architecture's multiarch folders and packages.
  mkdir -p "$deb/debian"
  printf 'Source: %s\n\nPackage: %s\nArchitecture: %s\n' "$package" "$package" "$arch" \
    >"$deb/debian/control"
  local depends
  depends="$(cd "$deb" && CC="$gnu_type-gcc" dpkg-architecture -a "$arch" -c \
    dpkg-shlibdeps -O "root/usr/lib/$package/intro" | sed -n 's/^shlibs:Depends=//p')"
  [ -n "$depends" ] || die "dpkg-shlibdeps found no libraries for the intro"

  local programs=("usr/bin/$package" "usr/lib/$package/intro")
  normalise_tree "$tree" "${programs[@]}"
  local size
  size="$(find "$tree" -path "$tree/DEBIAN" -prune -o -type f -printf '%s\n' |
    awk '{ kib += int(($1 + 1023) / 1024) } END { print kib }')"
  fill packaging/control.in "$tree/DEBIAN/control" "VERSION=$version" "ARCHITECTURE=$arch" \
    "INSTALLED_SIZE=$size" "DEPENDS=$depends"
  (cd "$tree" && find usr -type f | sort | xargs md5sum >DEBIAN/md5sums)
  normalise_tree "$tree" "${programs[@]}"
  # dpkg-deb dates the archive and clamps the entries' times by SOURCE_DATE_EPOCH.
  # One compressor thread: xz's output on one thread differs from its output on
  # several, which would make the file depend on the machine's cores.
  dpkg-deb --root-owner-group -Zxz --threads-max=1 --build "$tree" \
    "$stage/dist/${package}_${version}_${arch}.deb" >/dev/null
}
say "packing the Debian packages"
make_deb amd64 build-release/intro
make_deb arm64 build-release-arm64/intro

# ---- The web page --------------------------------------------------------------------
# Its own site folder, made afresh, so nothing from another build rides along.
make_web_zip() {
  local site="$root/build-release-web/site"
  rm -rf "$site"
  say "building the web page (build-release-web/)"
  # This machine's node does not look in Debian's module folder, where emcc's acorn is.
  export NODE_PATH=/usr/share/nodejs
  quietly web-configure cmake --preset release-web
  # In the caller's locale, not LC_ALL=C: a compiler cache keys on the locale (it sets
  # the diagnostics' language), so the objects of a browser build (scripts/web.sh,
  # compiled alike) are found there. The objects do not depend on it.
  quietly web-build env -u LC_ALL cmake --build --preset release-web -j "$jobs"
  [ -f "$site/index.html" ] || die "the web build made no index.html"
  local tree="$stage/web"
  cp -r "$site" "$tree"
  fill packaging/README.web.txt "$tree/README.txt" "VERSION=$version"
  zip_tree "$tree" "$stage/dist/kob-invitation-$version-web.zip"
}
make_web_zip

# ---- The Windows zip -----------------------------------------------------------------
make_windows_zip() {
  say "building the Windows program (build-windows/)"
  quietly windows-build bash scripts/windows.sh --build-only
  [ -f build-windows/intro.exe ] || die "scripts/windows.sh made no build-windows/intro.exe"
  local tree="$stage/windows"
  mkdir -p "$tree"
  cp build-windows/intro.exe "$tree/"
  cp -r gfx sfx "$tree/"
  # Notepad and the like want CRLF line ends.
  fill packaging/README.windows.txt "$tree/README.txt.lf" "VERSION=$version"
  sed 's/$/\r/' "$tree/README.txt.lf" >"$tree/README.txt"
  rm "$tree/README.txt.lf"
  zip_tree "$tree" "$stage/dist/kob-invitation-$version-windows-x64.zip" intro.exe
}
make_windows_zip

# ---- The video -----------------------------------------------------------------------
# intro-capture's pixels at 3x by nearest neighbour; SOURCE_DATE_EPOCH makes its
# encoder use a fixed thread count and leave out ffmpeg's version.
video="kob-invitation-$version-2160x1440.mp4"
say "capturing the video ($video_frames frames at 2160 x 1440)"
quietly capture env -u DISPLAY build-release/intro-capture --quiet --scale 3 \
  --frames "$video_frames" --assets "$root" "$stage/dist/$video"
touch -d "@$SOURCE_DATE_EPOCH" "$stage/dist/$video"

# ---- Checksums, and into place -------------------------------------------------------
(cd "$stage/dist" && find . -type f -printf '%P\n' | sort | xargs sha256sum >../SHA256SUMS)
mv "$stage/SHA256SUMS" "$stage/dist/SHA256SUMS"
touch -d "@$SOURCE_DATE_EPOCH" "$stage/dist/SHA256SUMS"
mkdir -p "$out"
rm -f "$out"/kob-invitation[-_]*.deb "$out"/kob-invitation-*.zip "$out"/kob-invitation-*.mp4 \
  "$out/SHA256SUMS"
cp -p "$stage/dist"/* "$out/"
say "wrote $out:"
(cd "$out" && find . -type f -printf '%P\n' | sort | while read -r f; do
  printf '  %12d  %s\n' "$(stat -c %s "$f")" "$f"
done)
