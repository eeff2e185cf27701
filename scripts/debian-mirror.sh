# The machine's Debian mirror, as its apt sources name it (deb.debian.org if they
# name none), for what fetches from Debian beside the machine's own apt: the systems
# of scripts/debian-system.sh and the sources of scripts/windows-libraries.sh.
# Sourced.
debian_mirror() {
  local uri
  uri="$(sed -n 's/^URIs: *\(\S*\).*/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null |
    grep -v security | head -n 1 || true)"
  [ -n "$uri" ] || uri="$(sed -n 's/^deb \(\[[^]]*\] \)\?\(\S*\).*/\2/p' /etc/apt/sources.list 2>/dev/null |
    grep -v security | head -n 1 || true)"
  echo "${uri:-http://deb.debian.org/debian}"
}
