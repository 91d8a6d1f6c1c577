#!/bin/sh
# Installs, with Debian's apt-get, what Ostrafel needs:
#   build  what building it takes
#   test   that, and what its whole test suite takes (with the builds for
#          the architectures that this machine runs as they are)
#   cross  that, and Debian's cross compilers and qemu-user for every other
#          architecture the suite can test on this Debian release
#   ci     that, and what CI's further checks take
# It installs only what dpkg does not have installed, never removes a
# package, fetches the package lists only when they are missing or may be
# why an install failed, and asks for sudo only when it is not run as root.
# A failure ends with a line "setup.sh: ..." that names its cause, and a
# status other than 0.
set -eu

say() { echo "setup.sh: $*" >&2; }

host=$(dpkg --print-architecture)
# The Debian architectures the suite can test, and their cross compilers.
case $0 in
*/*) architectures=${0%/*}/toolchains/architectures.txt ;;
*) architectures=toolchains/architectures.txt ;;
esac
[ -r "$architectures" ] || {
  say "cannot read $architectures: run me from Ostrafel's source folder"
  exit 1
}
# This Debian release's number; none on testing and unstable, which hold
# every row of the table.
release=$(sed -n 's/^\([0-9][0-9]*\).*/\1/p' /etc/debian_version 2>/dev/null || :)
# The packages for the rows of the table that hold on this release, but this
# machine's own: with 1, the cross compiler and the native package of each
# that it runs as it is; with 0, the cross compiler of each that it runs
# under qemu-user.
row_packages() {
  awk -v host="$host" -v release="$release" -v native="$1" 'BEGIN { ORS = " " }
    /^[[:space:]]*(#|$)/ || $1 == host || (release != "" && $5 > release) { next }
    $6 ~ ":" host "$" { if (native) { sub(/:[^:]*$/, "", $6); print "g++-" $2, $6 }; next }
    !native { print "g++-" $2 }' "$architectures"
}

build="g++ make cmake"
# GoogleTest; groff renders the manual page and mandoc lints it;
# build-essential, debhelper and lintian make and check the Debian package;
# desktop-file-utils and appstream validate the desktop entry and metadata,
# and python3-yaml reads the Salsa CI file.
test="$build libgtest-dev groff-base build-essential debhelper lintian desktop-file-utils appstream mandoc python3-yaml $(row_packages 1)"
# qemu-user is a real package on every Debian release; qemu-user-static is
# a virtual one on some, which dpkg never reports installed.
cross="$test qemu-user $(row_packages 0)"
ci="$cross clang clang-tidy cppcheck clang-format g++-mingw-w64-x86-64-posix wine wine64 debootstrap piuparts autopkgtest devscripts locales valgrind strace"

usage="usage: sh setup.sh build | test | cross | ci"
case "${1:-}" in
build) packages=$build ;;
test) packages=$test ;;
cross) packages=$cross ;;
ci) packages=$ci ;;
"")
  say "name what to install; $usage"
  exit 2
  ;;
*)
  say "unknown mode '$1'; $usage"
  exit 2
  ;;
esac
if [ $# -gt 1 ]; then
  mode=$1
  shift
  say "$mode takes nothing more, but was given: $*; $usage"
  exit 2
fi

# dpkg's state alone says what is installed, whatever the package's selection
# ("hold ok installed" is installed too).
not_installed() {
  for package in "$@"; do
    dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q '^[a-z]* ok installed$' ||
      printf ' %s' "$package"
  done
}
# shellcheck disable=SC2086 # one word a package
missing=$(not_installed $packages)
[ -z "$missing" ] && exit 0

as_root=""
if [ "$(id -u)" != 0 ]; then
  command -v sudo >/dev/null || {
    say "to install$missing, run me as root, or install sudo"
    exit 1
  }
  if refusal=$(sudo -n true 2>&1); then
    as_root="sudo -n"
  elif (: </dev/tty) 2>/dev/null; then
    # It asks for the password at the terminal, once for the whole run.
    sudo true || {
      say "sudo refused to let me install$missing as root (sudo said why above)"
      exit 1
    }
    as_root=sudo
  else
    [ -z "$refusal" ] || echo "$refusal" >&2
    say "sudo refused to let me install$missing as root without a password (sudo said why above), and there is no terminal to ask for one on: run me from a terminal, or as root"
    exit 1
  fi
fi

# Where this machine's apt keeps its sources, lists, downloads and dpkg's state.
lists="" archives="" status="" sourcelist="" sourceparts=""
eval "$(apt-config shell lists Dir::State::lists/d archives Dir::Cache::archives/d \
  status Dir::State::status/f sourcelist Dir::Etc::sourcelist/f sourceparts Dir::Etc::sourceparts/d)"
dpkg_dir=${status%/*}/

if ! grep -qsE '^[[:space:]]*(deb[[:space:]]|Types:(.*[[:space:]])?deb([[:space:]]|$))' \
  "$sourcelist" "$sourceparts"*.list "$sourceparts"*.sources; then
  say "this machine has no apt sources: name a Debian mirror in $sourcelist, then run me again"
  exit 1
fi

# apt refuses to work until an interrupted dpkg has finished.
if [ -n "$(find "${dpkg_dir}updates" -maxdepth 1 -name '[0-9]*' -print 2>/dev/null)" ]; then
  say "dpkg was interrupted before it finished: run dpkg --configure -a as root, then run me again"
  exit 1
fi

log=$(mktemp)
sim=$(mktemp)
trap 'rm -f "$log" "$log.status" "$sim"' EXIT

# Waits this long for another program that holds apt's or dpkg's lock.
lock_wait=60

# Runs apt-get as root, its error output copied to $log, and returns its status.
root_apt() {
  {
    {
      code=0
      $as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=$lock_wait "$@" 2>&1 >&3 3>&- || code=$?
      echo "$code" >"$log.status"
    } | tee "$log" >&2
  } 3>&1
  return "$(cat "$log.status")"
}

# Stops when apt's last errors name one of its lock files, a name that no
# translation of apt's words changes.
stop_if_locked() {
  grep -qF -e "${dpkg_dir}lock" -e "${lists}lock" -e "${archives}lock" "$log" || return 0
  say "could not $1: another program held the package manager's lock for more than $lock_wait seconds (apt named it above); let it finish, then run me again"
  exit 1
}

fetched=no
fetch_lists() {
  say "fetching the package lists"
  # Every source must answer, and a mirror that does not must fail in
  # seconds rather than leave apt waiting.
  root_apt update -o APT::Update::Error-Mode=any -o Acquire::Retries=0 \
    -o Acquire::http::Timeout=20 -o Acquire::https::Timeout=20 && fetched=yes && return
  stop_if_locked "fetch the package lists"
  say "could not fetch the package lists from this machine's apt sources (apt said why above); check them and the network, then run me again"
  exit 1
}

[ -n "$(find "$lists" -maxdepth 1 -name '*_Packages*' -print 2>/dev/null)" ] || fetch_lists

while :; do
  # What apt would do, read in the C locale, whose words are fixed, and
  # without --no-remove, so that it names what it would remove.
  # shellcheck disable=SC2086
  if LC_ALL=C apt-get -s -y install --no-install-recommends $missing >"$sim" 2>&1; then
    removed=$(sed -n 's/^Remv \([^ ]*\).*/ \1/p' "$sim" | tr -d '\n')
    if [ -n "$removed" ]; then
      say "installing$missing would remove$removed, and I remove nothing. Remove those yourself if you can do without them, then run me again."
      exit 1
    fi
  else
    unknown=$(sed -n -e 's/^E: Unable to locate package \(.*\)/ \1/p' \
      -e "s/^E: Package '\\(.*\\)' has no installation candidate\$/ \\1/p" "$sim" | tr -d '\n')
    # Lists that are old, or another repository's only, may lack a package.
    if [ -n "$unknown" ] && [ "$fetched" = no ]; then
      fetch_lists
      continue
    fi
    # apt says why in the user's own language.
    # shellcheck disable=SC2086
    apt-get -s -y install --no-install-recommends $missing >&2 || :
    if [ -n "$unknown" ]; then
      say "this machine's apt sources offer no$unknown (apt said so above); name a Debian mirror of a release that has them in $sourcelist, then run me again"
    else
      say "apt-get cannot install$missing beside the packages installed here (apt said why above)"
    fi
    exit 1
  fi

  # --no-remove: should the packages here change before the install, apt
  # stops instead of removing one.
  say "installing$missing"
  # shellcheck disable=SC2086
  root_apt install -d -y --no-install-recommends --no-remove $missing && break
  stop_if_locked "download$missing"
  # The lists may name versions that the mirror no longer has.
  [ "$fetched" = no ] || {
    say "could not download$missing from this machine's apt sources (apt said why above); check them and the network, then run me again"
    exit 1
  }
  fetch_lists
done

# shellcheck disable=SC2086
root_apt install -y --no-install-recommends --no-remove $missing || {
  stop_if_locked "install$missing"
  say "apt-get could not install$missing (apt said why above)"
  exit 1
}
# shellcheck disable=SC2086
left=$(not_installed $missing)
[ -z "$left" ] || {
  say "apt-get said it installed$missing, but dpkg has not installed$left"
  exit 1
}
