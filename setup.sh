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

# The packages of each purpose, one list each, which debian/control and
# debian/tests/control name again, as Package.dependencies checks:
# building the program;
build="g++ make cmake"
# building the suite beside it: GoogleTest (the autopkgtest needs these two
# lists alone);
suite="libgtest-dev"
# the suite's checks of the program, which the package's build runs too:
# groff renders the manual page and mandoc lints it; desktop-file-utils
# and appstream validate the desktop entry and metadata, and
# appstream-compose makes a catalog of them (librsvg2-common reads its SVG
# icon);
checks="groff-base mandoc desktop-file-utils appstream appstream-compose librsvg2-common"
# making the Debian package;
package="build-essential debhelper ninja-build"
# the suite's checks of the package: lintian, devscripts' hardening-check
# and blhc; python3-yaml reads the Salsa CI file.
package_checks="lintian devscripts blhc python3-yaml"
# a desktop, where the suite launches the installed menu entry as GLib's
# launcher (libglib2.0-bin's gio) does, in xterm under Xvfb, and types in it
# with xdotool; the package's build leaves that out.
desktop="xvfb xterm libglib2.0-bin xdotool"
test="$build $suite $checks $package $package_checks $desktop $(row_packages 1)"
# qemu-user is a real package on every Debian release; qemu-user-static is
# a virtual one on some, which dpkg never reports installed.
cross="$test qemu-user $(row_packages 0)"
ci="$cross clang clang-tidy cppcheck clang-format g++-mingw-w64-x86-64-posix wine wine64 debootstrap mmdebstrap piuparts autopkgtest locales valgrind strace"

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

# Ctrl-C, a hang-up or a TERM stops the run once the command it is waiting
# for has ended, and says so ($1: who was interrupted; by SIG$2, number $3),
# and whether anything is still to be installed. The status still tells
# callers that the run was cut short.
interrupted() {
  trap '' HUP INT TERM
  # At a terminal, the line begins on a line of its own, after the ^C that
  # the terminal shows or a progress line of apt's.
  [ ! -t 2 ] || echo >&2
  # shellcheck disable=SC2086
  if [ -n "$(not_installed $missing)" ]; then
    say "$1 by SIG$2 before I had installed everything; run me again to finish"
  else
    say "$1 by SIG$2, but everything is installed: nothing is left to do"
  fi
  exit $((128 + $3))
}
trap 'interrupted interrupted HUP 1' HUP
trap 'interrupted interrupted INT 2' INT
trap 'interrupted interrupted TERM 15' TERM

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

tmp=$(mktemp -d) || {
  say "could not make a temporary folder in ${TMPDIR:-/tmp} (mktemp said why above); set TMPDIR to a folder I can write in, then run me again"
  exit 1
}
trap 'rm -rf "$tmp"' EXIT
log=$tmp/log

# Whether a file can be written in $tmp; if not, $why says why.
can_write() {
  why=$(echo probe | LC_ALL=C tee "$tmp/probe" 2>&1 >/dev/null) && rm -f "$tmp/probe"
}
# Stops when a file of mine in $tmp was not written.
state_lost() {
  if can_write; then why=""; else why=" (${why##*: })"; fi
  say "could not write my temporary files in ${TMPDIR:-/tmp}$why; make room there, or set TMPDIR to a folder I can write in, then run me again"
  exit 1
}
can_write || state_lost

# Waits this long for another program that holds apt's or dpkg's lock.
lock_wait=600

# Runs apt-get as root with DPkg::Lock::Timeout=$1 and the rest of the
# arguments, its error output copied to $log, and sets apt_status. While
# root_apt waits for a lock, each try is apt-get -qq, which says nothing but
# its errors, and those are shown only if they name no lock: apt's words on
# what it would do and on who holds the lock are not repeated. It
# outlives a signal, to learn apt's status. Its output, where that is no
# terminal, goes through cat, so that a failure to write it is noticed
# ($tmp/lost) and apt never writes into a closed pipe. Each file that it
# should have written in $tmp and did not stops me. A Ctrl-C that a
# caller made me ignore still stops apt-get, which would otherwise carry on
# without the download methods it starts.
run_apt() {
  timeout=$1
  shift
  rm -f "$tmp/status" "$tmp/lost"
  if [ "$waiting" = yes ]; then
    quiet=-qq
    exec 4>/dev/null
  else
    quiet=""
    exec 4>&2
  fi
  if [ -t 1 ]; then
    apt_pipeline "$@"
  else
    apt_pipeline "$@" | copy_output
    [ -e "$tmp/lost" ] || state_lost
  fi
  apt_status=$(cat "$tmp/status" 2>/dev/null) || :
  case $apt_status in "" | *[!0-9]*) state_lost ;; esac
  [ -e "$log" ] || state_lost
  [ "$waiting" = no ] || [ -n "$(named_lock)" ] || cat "$log" >&2
  if [ -s "$tmp/lost" ]; then
    say "could not write apt-get's output to my standard output ($(sed -n '1s/^cat: //p' "$tmp/lost")); send it where it can be written, then run me again"
    exit 1
  fi
  [ "$apt_status" -le 128 ] || interrupted "apt-get was interrupted" "$(kill -l "$apt_status")" $((apt_status - 128))
  [ "$apt_status" = 0 ]
}
apt_pipeline() {
  {
    {
      trap : HUP INT TERM
      code=0
      $as_root env --default-signal=INT DEBIAN_FRONTEND=noninteractive apt-get ${quiet:+"$quiet"} -o DPkg::Lock::Timeout="$timeout" "$@" 2>&1 >&3 3>&- 4>&- || code=$?
      { echo "$code" >"$tmp/status"; } 2>/dev/null
    } | (
      trap '' HUP INT TERM
      # The log is removed when tee could not write it.
      why=$(LC_ALL=C tee "$log" 2>&1 >&4 4>&-)
      case $why in *"$log"*) rm -f "$log" ;; esac
    )
  } 3>&1
}
copy_output() {
  trap '' HUP INT TERM
  { cat 2>"$tmp/lost"; } 2>/dev/null || {
    [ -s "$tmp/lost" ] || { echo "cat: nothing reads it any more" >"$tmp/lost"; } 2>/dev/null || rm -f "$tmp/lost"
    cat >/dev/null
  }
}

# The lock file that apt's last errors name, if any: a name that no
# translation of apt's words changes. The shell reads them itself, as this
# follows each apt-get.
named_lock() {
  for file in "${dpkg_dir}lock-frontend" "${dpkg_dir}lock" "${lists}lock" "${archives}lock"; do
    while IFS= read -r error || [ -n "$error" ]; do
      case $error in *"$file"*) echo "$file" && return ;; esac
    done <"$log"
  done
  return 0
}
# Waits, until the deadline, while a program holds the lock of FILE, as
# the kernel lists its locks; fails if it still does, or, without lslocks,
# after a while of waiting blind.
wait_for_lock() {
  if ! command -v lslocks >/dev/null; then
    sleep 10
    return 1
  fi
  sleep 2
  inode=$(ls -i "$1" 2>/dev/null | awk '{ print $1 }')
  while [ -n "$inode" ] && locked "$inode"; do
    [ "$(date +%s)" -lt "$deadline" ] || return 1
    sleep 2
  done
}
# Whether the kernel lists a lock on the file of inode INODE.
locked() {
  for held in $(lslocks -n -r -o INODE 2>/dev/null); do
    [ "$held" != "$1" ] || return 0
  done
  return 1
}
have_lists() { [ -n "$(find "$lists" -maxdepth 1 -name '*_Packages*' -print 2>/dev/null)" ]; }

# Runs apt-get as root (see run_apt), and returns its status. apt waits
# itself only for dpkg's lock; for its lists' and its downloads', this tries
# again each time the other program lets go, until lock_wait has passed.
# A program that fetched the lists lets go of them before it has built
# apt's cache from them, which a second update then would break: this
# takes its lists instead (others_lists=yes).
root_apt() {
  deadline=$(($(date +%s) + lock_wait))
  waiting=no others_lists=no
  while :; do
    left=$((deadline - $(date +%s)))
    [ "$left" -gt 0 ] || left=0
    run_apt "$left" "$@" && return 0
    lock=$(named_lock)
    [ -n "$lock" ] && [ "$(date +%s)" -lt "$deadline" ] || return "$apt_status"
    if [ "$waiting" = no ]; then
      say "waiting up to $((lock_wait / 60)) minutes for the other program to let go of $lock"
      command -v lslocks >/dev/null ||
        say "lslocks is missing (Debian: util-linux), so I cannot see when it does: I try again every 10 seconds"
    fi
    waiting=yes
    if wait_for_lock "$lock" && [ "$lock" = "${lists}lock" ] && have_lists; then
      others_lists=yes
      return 0
    fi
  done
}

# Stops when apt's last errors name one of its lock files.
stop_if_locked() {
  [ -n "$(named_lock)" ] || return 0
  say "could not $1: another program held the package manager's lock for more than $((lock_wait / 60)) minutes (apt named it above); let it finish, then run me again"
  exit 1
}

# Stops when the downloads need more room than their folder has.
stop_if_no_room() {
  # shellcheck disable=SC2086
  need=$(apt-get --print-uris -qq install --no-install-recommends $missing 2>/dev/null |
    awk '{ bytes += $3 } END { printf "%.0f", bytes / 1024 }')
  free=$(df -Pk "$archives" 2>/dev/null | awk 'NR == 2 { print $4 }')
  [ -n "$need" ] && [ -n "$free" ] && [ "$need" -gt "$free" ] || return 0
  say "could not download$missing: it takes $(((need + 1023) / 1024)) MB in $archives, which has $((free / 1024)) MB free; make room there, then run me again"
  exit 1
}

# Stops when apt cannot read this machine's sources, as it says in the C
# locale: in $1, or else when asked for what it would download.
stop_if_sources_unreadable() {
  if [ $# -gt 0 ]; then
    said=$1
  else
    # shellcheck disable=SC2086
    said=$(LC_ALL=C apt-get --print-uris -qq install --no-install-recommends $missing 2>&1) || :
  fi
  case $said in *"E: The list of sources could not be read"*) ;; *) return 0 ;; esac
  say "apt cannot read this machine's apt sources (apt said why above); correct them in $sourcelist or $sourceparts, then run me again"
  exit 1
}

# Stops when apt's temporary folder has too little room for the files that
# apt splits each signed list into as it fetches the lists (a Debian
# release's takes some 200 kB): less than 1 MB free there is named as the
# cause. apt takes TMPDIR, as it is given to apt-get, when that names a
# folder, and otherwise /tmp.
stop_if_no_temp_room() {
  # shellcheck disable=SC2016 # expanded by the shell that runs as root
  apt_tmp=$($as_root sh -c '[ -d "${TMPDIR:-}" ] && echo "$TMPDIR" || echo /tmp' 2>/dev/null) || apt_tmp=/tmp
  free=$(df -Pk "$apt_tmp" 2>/dev/null | awk 'NR == 2 { print $4 }')
  [ -n "$free" ] && [ "$free" -lt 1024 ] || return 0
  say "could not fetch the package lists: apt's temporary folder $apt_tmp has $free kB free, too little for its own files (apt said what failed above); make room there, then run me again"
  exit 1
}

# How apt told why it failed: it begins each error with "E:", in every
# language.
apt_said() {
  if grep -q '^E: ' "$log"; then
    echo "apt said why above"
  else
    echo "apt-get ended with status $apt_status, and said nothing of why"
  fi
}

fetched=no
fetch_lists() {
  say "fetching the package lists"
  # Every source must answer, and a mirror that does not must fail in
  # seconds rather than leave apt waiting.
  root_apt update -o APT::Update::Error-Mode=any -o Acquire::Retries=0 \
    -o Acquire::http::Timeout=20 -o Acquire::https::Timeout=20 && {
    [ "$others_lists" = yes ] || fetched=yes
    return
  }
  stop_if_locked "fetch the package lists"
  stop_if_sources_unreadable
  stop_if_no_temp_room
  say "could not fetch the package lists from this machine's apt sources ($(apt_said)); check them and the network, then run me again"
  exit 1
}

have_lists || fetch_lists

while :; do
  # What apt would do, read in the C locale, whose words are fixed, and
  # without --no-remove, so that it names what it would remove.
  # shellcheck disable=SC2086
  if sim=$(LC_ALL=C apt-get -s -y install --no-install-recommends $missing 2>&1); then
    removed=$(printf '%s\n' "$sim" | sed -n 's/^Remv \([^ ]*\).*/ \1/p' | tr -d '\n')
    if [ -n "$removed" ]; then
      say "installing$missing would remove$removed, and I remove nothing. Remove those yourself if you can do without them, then run me again."
      exit 1
    fi
  else
    unknown=$(printf '%s\n' "$sim" | sed -n -e 's/^E: Unable to locate package \(.*\)/ \1/p' \
      -e "s/^E: Package '\\(.*\\)' has no installation candidate\$/ \\1/p" | tr -d '\n')
    # Lists that are old, or another repository's only, may lack a package.
    if [ -n "$unknown" ] && [ "$fetched" = no ]; then
      fetch_lists
      continue
    fi
    # apt says why in the user's own language.
    # shellcheck disable=SC2086
    apt-get -s -y install --no-install-recommends $missing >&2 || :
    stop_if_sources_unreadable "$sim"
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
  stop_if_no_room
  # The lists may name versions that the mirror no longer has.
  [ "$fetched" = no ] || {
    say "could not download$missing from this machine's apt sources ($(apt_said)); check them and the network, then run me again"
    exit 1
  }
  fetch_lists
done

# shellcheck disable=SC2086
root_apt install -y --no-install-recommends --no-remove $missing || {
  stop_if_locked "install$missing"
  say "apt-get could not install$missing ($(apt_said))"
  exit 1
}
# shellcheck disable=SC2086
left=$(not_installed $missing)
[ -z "$left" ] || {
  say "apt-get said it installed$missing, but dpkg has not installed$left"
  exit 1
}
