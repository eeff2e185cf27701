#!/usr/bin/env bash
# Builds the libraries that the Windows build links, as static libraries for
# x86_64-w64-mingw32, from Debian 12's own source packages (whatever this machine
# runs), with Debian's patches applied: GLFW, giflib, libogg, libvorbis and
# libdeflate. Debian ships no mingw build of any of them. (The GL loader is generated
# by glad in the build itself; see raylib/gfx/gl_windows.h.)
#   bash scripts/windows-libraries.sh DIR
# DIR/prefix is then the libraries' include/, lib/*.a and lib/pkgconfig/. They are
# built in the cache outside the clone (scripts/cache.sh: windows-libraries/KEY/,
# with their sources, the private apt state and the logs), keyed by what they are
# made from: the build steps below, the toolchain file, the compiler's version and
# the source suite. So another clone on the machine finds them made, and a second run
# costs nothing; DIR/prefix links there.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
[ $# -eq 1 ] || { echo "usage: $0 DIR" >&2; exit 2; }
out="$(realpath -m "$1")"
. "$root/scripts/cache.sh"
. "$root/scripts/debian-mirror.sh"
host=x86_64-w64-mingw32
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
jobs=$(nproc 2>/dev/null || echo 2)

# ---- A private apt: Debian 12's source packages ----------------------------------------
# Whatever this machine runs, the sources come from one suite that the mirror serves
# whole: Debian 12's (bookworm, with its updates and security fixes), so that the
# Windows programs are made from the same sources on Debian 12 and 13. (Debian 13's
# libdeflate 1.23-2 has no .dsc there.) /etc/apt stays untouched; the lists and
# downloads live under the work folder.
source_suite=bookworm
apt_ready=0
prepare_apt() {
  [ "$apt_ready" -eq 1 ] && return
  apt_dir="$deps/apt"
  apt_options=(
    -o "Dir::Etc::SourceList=$apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache"
    -o "APT::Sandbox::User=$(id -un)"
  )
  rm -rf "$apt_dir"
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  : >"$apt_dir/sources.list"
  local mirror keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  mirror="$(debian_mirror)"
  cat >"$apt_dir/sources.list.d/$source_suite.sources" <<EOF
Types: deb-src
URIs: $mirror
Suites: $source_suite $source_suite-updates
Components: main
Signed-By: $keyring

Types: deb-src
URIs: ${mirror%/debian}/debian-security
Suites: $source_suite-security
Components: main
Signed-By: $keyring
EOF
  echo "windows-libraries: reading Debian 12's source package lists ($mirror)"
  apt-get "${apt_options[@]}" -qq update >"$deps/logs/apt-update.log" 2>&1 ||
    { cat "$deps/logs/apt-update.log" >&2; exit 1; }
  apt_ready=1
}

# The version of a source package in the suites (the highest one).
source_version() {
  apt-cache "${apt_options[@]}" showsrc "$1" 2>/dev/null |
    sed -n 's/^Version: //p' | sort -V | tail -n 1
}

# A mirror can lack a .dsc whose tarballs it has (giflib 5.2.2-1+deb13u1's, here):
# apt has checked each file it fetched against the source index, so the package is
# then unpacked as dpkg-source would, the upstream tarball with debian/ over it and
# the patches of debian/patches/series applied in order.
unpack_without_dsc() {
  local package=$1 version=$2 upstream orig debian folder patch level
  version=${version#*:}
  upstream=${version%-*}
  orig=$(find "$deps/src" -maxdepth 1 -name "${package}_$upstream.orig.tar.*" | head -n 1)
  debian=$(find "$deps/src" -maxdepth 1 -name "${package}_$version.debian.tar.*" | head -n 1)
  [ -n "$orig" ] && [ -n "$debian" ] || return 1
  folder="$deps/src/$package-$upstream"
  mkdir -p "$folder"
  tar -xf "$orig" -C "$folder" --strip-components=1
  tar -xf "$debian" -C "$folder"
  if [ -f "$folder/debian/patches/series" ]; then
    sed 's/#.*//' "$folder/debian/patches/series" | while read -r patch level; do
      [ -n "$patch" ] || continue
      patch -d "$folder" "${level:--p1}" -s --no-backup-if-mismatch -i "debian/patches/$patch" || return 1
    done
  fi
}

# Unpacks a source package, with Debian's patches, into DIR/src; prints its folder.
fetch_source() {
  local package=$1 version=$2 folder log="$deps/logs/$1-source.log"
  if ! (cd "$deps/src" && apt-get "${apt_options[@]}" -qq source "$package=$version" >"$log" 2>&1); then
    unpack_without_dsc "$package" "$version" >>"$log" 2>&1 || { cat "$log" >&2; exit 1; }
    echo "windows-libraries: $package $version unpacked from its tarballs: the mirror has no .dsc" >&2
  fi
  folder=$(find "$deps/src" -maxdepth 1 -type d -name "$package-*" | sort -V | tail -n 1)
  [ -n "$folder" ] || { echo "windows-libraries: no source folder for $package" >&2; exit 1; }
  echo "$folder"
}

# Runs a build step with its output in a log, shown only when it fails.
logged() {
  local log="$deps/logs/$1.log"
  shift
  "$@" >>"$log" 2>&1 || {
    echo "windows-libraries: failed: $*" >&2
    tail -n 40 "$log" >&2
    exit 1
  }
}

# ---- The libraries ---------------------------------------------------------------------

# Installs a library that its own Makefile built, as libNAME.a with its header, and
# the pkg-config file libNAME.pc that the project finds it by.
#   install_library HEADER ARCHIVE NAME VERSION DESCRIPTION
install_library() {
  local header=$1 archive=$2 name=$3 version=$4 description=$5
  install -m 644 "$header" "$prefix/include/"
  install -m 644 "$archive" "$prefix/lib/lib$name.a"
  cat >"$prefix/lib/pkgconfig/lib$name.pc" <<EOF
prefix=$prefix
Name: lib$name
Description: $description (Debian's $version, for $host)
Version: ${version%-*}
Cflags: -I\${prefix}/include
Libs: -L\${prefix}/lib -l$name
EOF
}

build_giflib() { # src: the Makefile's library target alone, then a pkg-config file
  local src=$1 version=$2
  logged giflib make -C "$src" -j "$jobs" libgif.a CC="$host-gcc-posix" AR="$host-gcc-ar-posix" \
    CFLAGS="-std=gnu99 -O2 -Wall"
  install_library "$src/gif_lib.h" "$src/libgif.a" gif "$version" "GIF image library"
}

build_libogg() {
  local src=$1
  (cd "$src" && logged libogg ./configure "${configure_flags[@]}" CFLAGS="-O2")
  logged libogg make -C "$src/src" -j "$jobs"
  logged libogg make -C "$src/src" install
  logged libogg make -C "$src/include" install
  logged libogg make -C "$src" install-pkgconfigDATA
}

build_libvorbis() {
  # The flags Debian's build of the decoder ends with on x86-64 (-O2 after the
  # configure script's own -O3, and its -ffast-math), so that both decode alike.
  local src=$1
  (cd "$src" && logged libvorbis ./configure "${configure_flags[@]}" --disable-docs \
    --disable-examples --disable-oggtest --with-ogg="$prefix" CFLAGS="-O2 -ffast-math")
  logged libvorbis make -C "$src/lib" -j "$jobs"
  logged libvorbis make -C "$src/lib" install
  logged libvorbis make -C "$src/include" install
  logged libvorbis make -C "$src" install-pkgconfigDATA
}

build_glfw3() {
  local src=$1
  logged glfw3 cmake -S "$src" -B "$src/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DGLFW_BUILD_EXAMPLES=OFF -DGLFW_BUILD_TESTS=OFF -DGLFW_BUILD_DOCS=OFF
  logged glfw3 cmake --build "$src/build" -j "$jobs"
  logged glfw3 cmake --install "$src/build"
}

build_libdeflate() { # intro-capture's PNG frames, as on Linux
  local src=$1 version=$2
  logged libdeflate make -C "$src" -j "$jobs" libdeflatestatic.lib CC="$host-gcc-posix" \
    AR="$host-gcc-ar-posix" CFLAGS="-O2"
  install_library "$src/libdeflate.h" "$src/libdeflatestatic.lib" deflate "$version" \
    "fast DEFLATE compression"
}

# In build order: libvorbis needs libogg.
libraries=(giflib libogg libvorbis glfw3 libdeflate)

# ---- The work folder in the cache ------------------------------------------------------
compiler="$("$host-gcc-posix" -dumpfullversion 2>/dev/null)" ||
  { echo "windows-libraries: $host-gcc-posix is missing (bash scripts/setup.sh windows)" >&2; exit 1; }
key="$(cache_key "$(declare -f prepare_apt source_version unpack_without_dsc fetch_source logged \
  install_library $(printf 'build_%s ' "${libraries[@]}"))" "$(cat "$toolchain")" "$compiler" "$source_suite")"
deps="$cache_root/windows-libraries/$key"
prefix="$deps/prefix"
mkdir -p "$prefix/include" "$prefix/lib/pkgconfig" "$prefix/stamps" "$deps/src" "$deps/logs"
# One build at a time in it; a second run waits, then finds the libraries made.
exec {lock}>"$deps.lock"
flock "$lock"
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"
configure_flags=(--host="$host" --prefix="$prefix" --disable-shared --enable-static)

# stb's headers are plain C that any target compiles: libstb-dev's own, for the
# programs that compile its implementations in.
[ -f /usr/include/stb/stb_image.h ] || { echo "windows-libraries: libstb-dev is missing" >&2; exit 1; }
cat >"$prefix/lib/pkgconfig/stb.pc" <<EOF
Name: stb
Description: libstb-dev's single-file libraries, headers only
Version: 0
Cflags: -I/usr/include/stb
EOF

for package in "${libraries[@]}"; do
  stamp="$prefix/stamps/$package"
  recipe=$(declare -f "build_$package" install_library | cat - "$toolchain" | sha256sum | cut -c1-16)
  if [ -f "$stamp" ] && grep -q " $recipe\$" "$stamp"; then continue; fi
  prepare_apt
  version=$(source_version "$package")
  [ -n "$version" ] || { echo "windows-libraries: no source package $package" >&2; exit 1; }
  echo "windows-libraries: building $package $version for $host (in ${deps/#$HOME/\~})"
  start=$SECONDS
  rm -rf "$deps/src/$package"[-_]* "$deps/logs/$package".log
  src=$(fetch_source "$package" "$version")
  "build_$package" "$src" "$version"
  rm -rf "$src"
  echo "$version $recipe" >"$stamp"
  echo "windows-libraries: $package done in $((SECONDS - start)) s"
done

# DIR/prefix is the work folder's (a folder there from before is replaced).
mkdir -p "$out"
[ -L "$out/prefix" ] || rm -rf "$out/prefix" "$out/src" "$out/apt" "$out/logs"
ln -sfn "$prefix" "$out/prefix"
