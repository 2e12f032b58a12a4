# Sourced by the scripts: `debian_release` prints the Debian release this
# machine runs, 12 or 13, and fails on any other system. The scripts' package
# names, and the Debian packages they build, are those of these two.
debian_release() {
  local release
  release=$(. /etc/os-release 2>/dev/null && echo "${ID:-}:${VERSION_ID:-}")
  case "$release" in
    debian:12|debian:13) echo "${release#debian:}" ;;
    *) return 1 ;;
  esac
}
