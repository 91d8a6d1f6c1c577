#!/bin/sh
# Installs, with Debian's apt-get, what building Ostrafel needs, or with
# "test" what its whole test suite needs too. It installs only what is
# missing, fetches the package lists only when there are none, and asks for
# sudo only when it is not run as root.
#   sh setup.sh build | test
set -eu

case "${1:-}" in
build) packages="g++ make cmake" ;;
test)
  # GoogleTest; groff renders the manual page; dpkg-dev and file make the
  # Debian package, lintian checks it; g++-multilib makes the 32-bit build.
  packages="g++ make cmake libgtest-dev groff-base dpkg-dev file lintian"
  [ "$(dpkg --print-architecture)" = amd64 ] && packages="$packages g++-multilib"
  ;;
*)
  echo "usage: sh setup.sh build | test" >&2
  exit 2
  ;;
esac

missing=""
for package in $packages; do
  dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q '^install ok installed$' ||
    missing="$missing $package"
done
[ -z "$missing" ] && exit 0

as_root=""
if [ "$(id -u)" != 0 ]; then
  command -v sudo >/dev/null || {
    echo "setup.sh: to install$missing, run this as root or install sudo" >&2
    exit 1
  }
  as_root=sudo
fi
# A fresh machine may have no package lists yet.
if [ -z "$(find /var/lib/apt/lists -maxdepth 1 -name '*_Packages*' -print -quit 2>/dev/null)" ]; then
  $as_root apt-get update
fi
echo "setup.sh: installing$missing"
# shellcheck disable=SC2086 # one word a package
$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
