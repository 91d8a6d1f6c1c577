#!/bin/sh
# Stands in, by the name it is started as, for sudo, id, dpkg, dpkg-query,
# apt-config and apt-get, so that tests can run setup.sh without touching
# this machine. What they find and do is in the folder $STANDIN_DIR:
#   dpkg.db              one line a package: its name, then dpkg's status
#   mirror               one line a package the sources offer: its name, then
#                        any of removes=NAME, provided-by=NAME, held-dependency,
#                        no-candidate
#   lists/*_Packages     what apt last fetched of the mirror; a line "old"
#                        makes every download fail
#   update-fails, lock-held, dpkg-fails   what goes wrong
#   calls                what setup.sh asked of sudo and apt-get, a word each
# and in $STANDIN_UID (id -u), $STANDIN_SUDO (nopasswd, or password, which
# takes $STANDIN_PASSWORD at a terminal: right or wrong).
# apt-get speaks German when the locale is German, as Debian's does.
set -eu

state=$STANDIN_DIR
call() { echo "$1" >>"$state/calls"; }
german() { case "${LC_ALL:-${LANG:-}}" in de*) return 0 ;; esac; return 1; }
# say ENGLISH GERMAN: prints the one of the locale on standard error.
say() { if german; then echo "$2"; else echo "$1"; fi >&2; }

# The mirror's line for PACKAGE in the fetched lists, if any.
listed() { cat "$state"/lists/*_Packages 2>/dev/null | awk -v name="$1" '$1 == name { print; exit }'; }
has_flag() { case " $1 " in *" $2 "*) return 0 ;; esac; return 1; }
flag_value() { echo " $1 " | sed -n "s/.* $2=\\([^ ]*\\) .*/\\1/p"; }

standin_apt_get() {
  simulate=no download=no no_remove=no no_recommends=no lock_wait="" command="" packages=""
  while [ $# -gt 0 ]; do
    case $1 in
    -s) simulate=yes ;;
    -d) download=yes ;;
    -y | -q) ;;
    --no-remove) no_remove=yes ;;
    --no-install-recommends) no_recommends=yes ;;
    -o)
      shift
      case $1 in DPkg::Lock::Timeout=*) lock_wait=${1#*=} ;; esac
      ;;
    -*)
      echo "stand-in apt-get: unknown option $1" >&2
      exit 100
      ;;
    *) if [ -z "$command" ]; then command=$1; else packages="$packages $1"; fi ;;
    esac
    shift
  done
  tag=$command
  [ "$simulate" = yes ] && tag=simulate
  [ "$download" = yes ] && tag=download
  call "$tag"

  if [ "$simulate" = no ]; then
    if [ "$STANDIN_UID" != 0 ]; then
      echo "stand-in apt-get: $tag needs root" >&2
      exit 100
    fi
    if [ -z "$lock_wait" ]; then
      echo "stand-in apt-get: $tag without DPkg::Lock::Timeout would not wait for the lock" >&2
      exit 100
    fi
    if [ -e "$state/lock-held" ]; then
      lock=$state/dpkg/lock-frontend
      [ "$command" = update ] && lock=$state/lists/lock
      say "E: Could not get lock $lock. It is held by process 4242 (apt-get)" \
        "E: Sperre $lock konnte nicht erlangt werden. Sie wird von Prozess 4242 (apt-get) gehalten."
      exit 100
    fi
  fi

  case $command in
  update)
    if [ -e "$state/update-fails" ]; then
      say "E: Failed to fetch http://mirror.invalid/debian/dists/stable/InRelease  Could not resolve 'mirror.invalid'" \
        "E: Fehlschlag beim Holen von http://mirror.invalid/debian/dists/stable/InRelease  »mirror.invalid« konnte nicht aufgelöst werden."
      exit 100
    fi
    cp "$state/mirror" "$state/lists/mirror.invalid_dists_stable_main_binary-amd64_Packages"
    return
    ;;
  install) ;;
  *)
    echo "stand-in apt-get: unknown command $command" >&2
    exit 100
    ;;
  esac

  if [ "$simulate" = no ] && { [ "$no_remove" = no ] || [ "$no_recommends" = no ]; }; then
    echo "stand-in apt-get: a real install needs --no-remove and --no-install-recommends" >&2
    exit 100
  fi
  # What the packages resolve to, or why they do not.
  installs="" removes="" failed=no
  for package in $packages; do
    line=$(listed "$package")
    if [ -z "$line" ]; then
      say "E: Unable to locate package $package" "E: Paket $package kann nicht gefunden werden."
      failed=yes
    elif has_flag "$line" no-candidate; then
      say "E: Package '$package' has no installation candidate" "E: Für Paket »$package« existiert kein Installationskandidat."
      failed=yes
    elif has_flag "$line" held-dependency; then
      say "E: Unable to correct problems, you have held broken packages." \
        "E: Probleme können nicht korrigiert werden, Sie haben zurückgehaltene defekte Pakete."
      failed=yes
    else
      provider=$(flag_value "$line" provided-by)
      installs="$installs ${provider:-$package}"
      removed=$(flag_value "$line" removes)
      [ -z "$removed" ] || removes="$removes $removed"
    fi
  done
  [ "$failed" = no ] || exit 100
  if [ -n "$removes" ]; then
    say "The following packages will be REMOVED:" "Die folgenden Pakete werden ENTFERNT:"
    echo " $removes" >&2
  fi

  if [ "$simulate" = yes ]; then
    for package in $removes; do echo "Remv $package [1.0]"; done
    for package in $installs; do echo "Inst $package (1.0 Debian:stable [amd64])"; done
    return
  fi
  if [ -n "$removes" ]; then
    say "E: Packages need to be removed but remove is disabled." "E: Pakete müssen entfernt werden, aber Entfernen ist abgeschaltet."
    exit 100
  fi
  if [ "$download" = yes ]; then
    if cat "$state"/lists/*_Packages | grep -qx old; then
      say "E: Failed to fetch http://mirror.invalid/debian/pool/main/x/x.deb  404  Not Found" \
        "E: Fehlschlag beim Holen von http://mirror.invalid/debian/pool/main/x/x.deb  404  Not Found"
      exit 100
    fi
    return
  fi
  if [ -e "$state/dpkg-fails" ]; then
    say "E: Sub-process /usr/bin/dpkg returned an error code (1)" "E: Sub-process /usr/bin/dpkg returned an error code (1)"
    exit 100
  fi
  for package in $installs; do echo "$package install ok installed" >>"$state/dpkg.db"; done
}

standin_sudo() {
  non_interactive=no
  [ "$1" = -n ] && non_interactive=yes && shift
  [ "$1" = true ] && if [ "$non_interactive" = yes ]; then call sudo-n; else call sudo; fi
  if [ "$STANDIN_SUDO" = password ]; then
    if [ "$non_interactive" = yes ]; then
      echo "sudo: a password is required" >&2
      exit 1
    fi
    if ! (: </dev/tty) 2>/dev/null; then
      echo "sudo: a terminal is required to read the password; either use the -S option to read from standard input or configure an askpass helper" >&2
      exit 1
    fi
    if [ "${STANDIN_PASSWORD:-right}" = wrong ]; then
      echo "sudo: 3 incorrect password attempts" >&2
      exit 1
    fi
  fi
  STANDIN_UID=0 exec "$@"
}

standin_dpkg_query() {
  if [ "$1" != -W ] || [ "$2" != "-f=\${Status}\\n" ]; then
    echo "stand-in dpkg-query: unknown arguments $*" >&2
    exit 2
  fi
  shift 2
  code=0
  for package in "$@"; do
    status=$(awk -v name="$package" '$1 == name { sub(/^[^ ]+ /, ""); status = $0 } END { print status }' "$state/dpkg.db")
    if [ -n "$status" ]; then
      echo "$status"
    else
      echo "dpkg-query: no packages found matching $package" >&2
      code=1
    fi
  done
  exit "$code"
}

standin_apt_config() {
  [ "$1" = shell ] || exit 100
  shift
  while [ $# -ge 2 ]; do
    case $2 in
    Dir::State::lists/d) value=$state/lists/ ;;
    Dir::Cache::archives/d) value=$state/archives/ ;;
    Dir::State::status/f) value=$state/dpkg/status ;;
    Dir::Etc::sourcelist/f) value=$state/sources.list ;;
    Dir::Etc::sourceparts/d) value=$state/sources.list.d/ ;;
    *)
      echo "stand-in apt-config: unknown key $2" >&2
      exit 100
      ;;
    esac
    echo "$1='$value'"
    shift 2
  done
}

case ${0##*/} in
apt-get) standin_apt_get "$@" ;;
apt-config) standin_apt_config "$@" ;;
sudo) standin_sudo "$@" ;;
dpkg-query) standin_dpkg_query "$@" ;;
dpkg) [ "$*" = --print-architecture ] && echo amd64 ;;
id) [ "$*" = -u ] && echo "$STANDIN_UID" ;;
*)
  echo "stand-in: nothing stands in for ${0##*/}" >&2
  exit 127
  ;;
esac
