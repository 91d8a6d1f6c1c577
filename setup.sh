#!/bin/sh
# Installs, with Debian's apt-get, what Ostrafel needs:
#   build  what building it takes
#   test   that, and what its whole test suite takes (on 64-bit x86, with
#          the 32-bit x86 build)
#   cross  that, and Debian's cross compilers and qemu-user for every other
#          architecture the suite can test
#   ci     that, and what CI's further checks take
# It installs only what is missing, never removes a package, fetches the
# package lists only when they are missing or an install fails on them, and
# asks for sudo only when it is not run as root.
set -eu

say() { echo "setup.sh: $*" >&2; }

host=$(dpkg --print-architecture)
# Debian architecture, then its cross compiler's package.
cross_compilers="i386 g++-i686-linux-gnu
arm64 g++-aarch64-linux-gnu
armel g++-arm-linux-gnueabi
armhf g++-arm-linux-gnueabihf
mips64el g++-mips64el-linux-gnuabi64
mipsel g++-mipsel-linux-gnu
ppc64el g++-powerpc64le-linux-gnu
s390x g++-s390x-linux-gnu
riscv64 g++-riscv64-linux-gnu"

build="g++ make cmake"
# GoogleTest; groff renders the manual page; build-essential, debhelper
# and lintian make and check the Debian package. 32-bit x86 programs run as they
# are on 64-bit x86, with their C library.
test="$build libgtest-dev groff-base build-essential debhelper lintian"
[ "$host" = amd64 ] && test="$test g++-i686-linux-gnu libc6-i386"
cross="$test qemu-user-static $(echo "$cross_compilers" | awk -v host="$host" '$1 != host && !(host == "amd64" && $1 == "i386") { print $2 }')"
ci="$cross clang clang-tidy cppcheck clang-format g++-mingw-w64-x86-64-posix wine wine64 debootstrap piuparts autopkgtest devscripts locales valgrind strace"

case "${1:-}" in
build) packages=$build ;;
test) packages=$test ;;
cross) packages=$cross ;;
ci) packages=$ci ;;
*)
  echo "usage: sh setup.sh build | test | cross | ci" >&2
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
    say "to install$missing, run me as root or install sudo"
    exit 1
  }
  as_root=sudo
fi

if ! grep -qsE '^[[:space:]]*(deb|Types:)' /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
  /etc/apt/sources.list.d/*.sources; then
  say "this machine has no apt sources: name a Debian mirror in /etc/apt/sources.list, then run me again"
  exit 1
fi

# Every source must answer, and a mirror that does not must fail in seconds
# rather than leave apt waiting.
fetch_lists() {
  say "fetching the package lists"
  $as_root apt-get update -o APT::Update::Error-Mode=any -o Acquire::Retries=0 \
    -o Acquire::http::Timeout=20 -o Acquire::https::Timeout=20 || {
    say "could not fetch the package lists from this machine's apt sources (apt said why above); check them and the network, then run me again"
    exit 1
  }
}

log=$(mktemp)
trap 'rm -f "$log"' EXIT
# --no-remove: where a package conflicts with one installed here, apt stops
# instead of removing that one.
install_missing() {
  say "installing$missing"
  # shellcheck disable=SC2086 # one word a package
  $as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends --no-remove $missing 2>&1 |
    tee "$log"
  ! grep -q '^E: ' "$log"
}

[ -n "$(find /var/lib/apt/lists -maxdepth 1 -name '*_Packages*' -print -quit 2>/dev/null)" ] || fetch_lists
install_missing && exit 0
if grep -q 'remove is disabled' "$log"; then
  removed=$(awk '/^The following packages will be REMOVED:/ { on = 1; next } on && /^  / { printf "%s", $0; next } { on = 0 }' "$log")
  say "installing$missing would remove$removed, and I remove nothing. Remove those yourself if you can do without them, then run me again."
  exit 1
fi
# The lists may be old, or another repository's only.
fetch_lists
install_missing && exit 0
say "could not install$missing (apt said why above)"
exit 1
