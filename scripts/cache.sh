# Where the project keeps what outlives a clone, sourced by the scripts that use it:
# the compiler cache, the Debian systems (scripts/debian-system.sh), the Debian
# packages those systems downloaded, and the Windows libraries
# (scripts/windows-libraries.sh). A new clone on the same machine finds them there.
#   INTRO_CACHE=DIR   the folder (default: $XDG_CACHE_HOME/kob-invitation, that is
#                     ~/.cache/kob-invitation); rm -rf it to start from nothing
# Each entry's name holds a key of what it is made from, so an entry is never used
# for anything else, and one made anew never replaces one that a run is using.
cache_root="${INTRO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kob-invitation}"

# A short key of the text given (arguments, or standard input with no arguments).
cache_key() {
  if [ $# -gt 0 ]; then printf '%s\n' "$@"; else cat; fi | sha256sum | cut -c1-12
}

# Compiles through ccache, when it is installed (else nothing changes), into the
# cache's folder for this release (ccache/debian12, ccache/debian13: each release's
# compilers apart). Paths under ROOT are hashed as relative ones, and the working
# folder is left out of debug builds' hashes, so a clone elsewhere hits the same
# entries. (The sanitizer and fuzz builds' debug information may then name the folder
# of the clone that compiled a file first; their reports name files and lines alike.)
#   cache_compilers ROOT
cache_compilers() {
  command -v ccache >/dev/null || return 0
  local release
  release="$(. /etc/os-release && echo "$ID${VERSION_ID:-}")"
  export CCACHE_DIR="$cache_root/ccache/$release" CCACHE_BASEDIR="$1" CCACHE_NOHASHDIR=true
  # Every build of a full run fits, the sanitizer's and the fuzz build's among them.
  export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
  # CMake takes these as the launchers of a build folder it configures anew.
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
  mkdir -p "$CCACHE_DIR"
}
