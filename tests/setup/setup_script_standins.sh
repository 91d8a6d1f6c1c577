#!/bin/sh
# Stands in, by the name it is started as, for sudo, id, dpkg, dpkg-query,
# apt-config, apt-get, lslocks, df, date and sleep, so that tests can run
# setup.sh without touching this machine, or waiting. What they find and do
# is in the folder $STANDIN_DIR:
#   dpkg.db              one line a package: its name, then dpkg's status
#   mirror               one line a package the sources offer: its name, then
#                        any of removes=NAME, provided-by=NAME, held-dependency,
#                        no-candidate
#   lists/*_Packages     what apt last fetched of the mirror; a line "old"
#                        makes every download fail
#   update-fails, update-silent, dpkg-fails   what goes wrong; update-silent
#                        fails saying nothing, as apt can
#   lock-lists, lock-archives, lock-dpkg   another program holds apt's lock
#                        of the lists, of the downloads or of dpkg until the
#                        time written in it
#   clock                the time in seconds, which only sleep moves on
#   room                 the kB free for the downloads (each takes 1024)
#   tmp-room             the kB free in the temporary folder, where apt-get
#                        update splits the lists' signed file (200 kB) into
#                        its data and signature
#   interrupt            "terminal": a download gets the SIGINT of a Ctrl-C
#                        at the terminal, as do all of setup.sh's processes;
#                        "apt": only apt-get gets it, as when sudo passes it
#                        on to apt's own terminal; either with ":installed":
#                        the install gets it once dpkg has installed all;
#                        "typed": apt-get, at a terminal, shows that it waits
#                        for dpkg's lock and waits for the Ctrl-C to be typed
#   sources.list, sources.list.d/*.sources   the sources, which apt-get
#                        reads first: a line without a URI, or a file
#                        without URIs, stops it
#   calls                what setup.sh asked of sudo and apt-get, a word each
#   tmp-full             setup.sh runs with a file size limit of 0, which is
#                        not theirs
#   tmp-cleaned          apt-get empties $state/tmp, as a cleaner would
# and in $STANDIN_UID (id -u), $STANDIN_SUDO (nopasswd, or password, which
# takes $STANDIN_PASSWORD at a terminal: right or wrong).
# apt-get speaks German when the locale is German, as Debian's does.
set -eu

state=$STANDIN_DIR
[ ! -e "$state/tmp-full" ] || prlimit --pid $$ --fsize=unlimited
call() { echo "$1" >>"$state/calls"; }
german() { case "${LC_ALL:-${LANG:-}}" in de*) return 0 ;; esac; return 1; }
# say ENGLISH GERMAN: prints the one of the locale on standard error.
say() { if german; then echo "$2"; else echo "$1"; fi >&2; }

# The mirror's line for PACKAGE in the fetched lists, if they have one.
listed() { awk -v name="$1" '$1 == name { print; exit }' "$state"/lists/*_Packages 2>/dev/null || :; }
has_flag() { case " $1 " in *" $2 "*) return 0 ;; esac; return 1; }
# The value of the word FLAG=VALUE of LINE, if it has one.
flag_value() {
  value=" $1 "
  case $value in *" $2="*) value=${value#*" $2="} && echo "${value%% *}" ;; esac
}
now() { read -r seconds <"$state/clock" && echo "$seconds"; }
# Whether another program holds the lock NAME now. The one that held the
# lists' has fetched them when it lets go.
held() {
  [ -e "$state/lock-$1" ] && read -r until <"$state/lock-$1" && read -r seconds <"$state/clock" || return 1
  [ "$seconds" -ge "$until" ] || return 0
  [ "$1" != lists ] || cp "$state/mirror" "$state/lists/mirror.invalid_dists_stable_main_binary-amd64_Packages"
  return 1
}
lock_file() {
  case $1 in
  lists) echo "$state/lists/lock" ;;
  archives) echo "$state/archives/lock" ;;
  dpkg) echo "$state/dpkg/lock-frontend" ;;
  esac
}
# apt's words for the lock NAME that another program holds.
lock_held_by() {
  if german; then
    echo "Sperre $(lock_file "$1") konnte nicht erlangt werden. Sie wird von Prozess 4242 (apt-get) gehalten."
  else
    echo "Could not get lock $(lock_file "$1"). It is held by process 4242 (apt-get)"
  fi
}
# apt's words when the lock NAME is held.
refuse_lock() {
  file=$(lock_file "$1")
  echo "E: $(lock_held_by "$1")" >&2
  say "E: Unable to lock directory ${file%/*}/" "E: Das Verzeichnis ${file%/*}/ kann nicht gesperrt werden."
  exit 100
}

standin_apt_get() {
  simulate=no download=no print_uris=no no_remove=no no_recommends=no lock_wait="" command="" packages=""
  interrupt=$(cat "$state/interrupt" 2>/dev/null) || :
  while [ $# -gt 0 ]; do
    case $1 in
    -s) simulate=yes ;;
    -d) download=yes ;;
    -y | -q | -qq) ;;
    --print-uris) print_uris=yes ;;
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
  [ "$print_uris" = yes ] && simulate=yes
  [ "$simulate" = yes ] && tag=simulate
  [ "$download" = yes ] && tag=download
  [ "$print_uris" = yes ] || call "$tag"
  read_sources

  if [ "$simulate" = no ]; then
    if [ "$STANDIN_UID" != 0 ]; then
      echo "stand-in apt-get: $tag needs root" >&2
      exit 100
    fi
    if [ -z "$lock_wait" ]; then
      echo "stand-in apt-get: $tag without DPkg::Lock::Timeout would not wait for the lock" >&2
      exit 100
    fi
    echo "Reading package lists..."
    [ ! -e "$state/tmp-cleaned" ] || rm -rf "$state/tmp/"*
    # apt waits DPkg::Lock::Timeout for dpkg's lock, and not at all for the
    # others.
    if [ "$command" = update ]; then
      ! held lists || refuse_lock lists
    else
      if held dpkg; then
        # At a terminal, apt shows the wait on a line that it writes over.
        if [ "$interrupt" = typed ] && [ -t 1 ]; then
          if german; then wait="Warten auf Sperre für Zwischenspeicher"; else wait="Waiting for cache lock"; fi
          printf '\r%s: %s... 0/%ss\r' "$wait" "$(lock_held_by dpkg)" "$lock_wait"
          read -r _ </dev/tty || :
        fi
        until=$(cat "$state/lock-dpkg")
        if [ "$until" -le $(($(now) + lock_wait)) ]; then
          echo "$until" >"$state/clock"
        else
          echo $(($(now) + lock_wait)) >"$state/clock"
          refuse_lock dpkg
        fi
      fi
      ! held archives || refuse_lock archives
    fi
  fi

  case $command in
  update)
    [ ! -e "$state/update-silent" ] || exit 100
    if [ -e "$state/update-fails" ]; then
      say "E: Failed to fetch http://mirror.invalid/debian/dists/stable/InRelease  Could not resolve 'mirror.invalid'" \
        "E: Fehlschlag beim Holen von http://mirror.invalid/debian/dists/stable/InRelease  »mirror.invalid« konnte nicht aufgelöst werden."
      exit 100
    fi
    # Its method splits the signed file that it fetched in the temporary
    # folder, which apt reads from TMPDIR. The warning is Debian 13's: 12
    # begins it "W: GPG error:", unstable "W: Signature verification failed:".
    if [ "$(tmp_room)" -lt 200 ]; then
      release=$state/lists/partial/mirror.invalid_debian_dists_stable_InRelease
      : >"$release"
      echo "Get:1 http://mirror.invalid/debian stable InRelease [200 kB]"
      echo "Err:1 http://mirror.invalid/debian stable InRelease"
      echo "  Splitting up $release into data and signature failed"
      echo "Reading package lists..."
      echo "W: OpenPGP signature verification failed: http://mirror.invalid/debian stable InRelease: Splitting up $release into data and signature failed" >&2
      say "E: The repository 'http://mirror.invalid/debian stable InRelease' is not signed." \
        "E: Das Depot »http://mirror.invalid/debian stable InRelease« ist nicht signiert."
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

  if [ "$print_uris" = yes ]; then
    for package in $installs; do
      echo "'http://mirror.invalid/debian/pool/main/$package.deb' ${package}_1.0_amd64.deb 1048576 MD5Sum:0"
    done
    return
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
    set -- $installs
    if [ $(($# * 1024)) -gt "$(free_kb)" ]; then
      say "E: You don't have enough free space in $state/archives/." "E: Sie haben nicht genug Platz in $state/archives/."
      exit 100
    fi
    case $interrupt in
    terminal) kill -INT 0 ;;
    apt) kill -INT $$ ;;
    esac
    if [ "$interrupt" = terminal ] || [ "$interrupt" = apt ]; then
      # Still here: apt-get ignores SIGINT, but its download methods do not.
      say "E: Method http has died unexpectedly!" "E: Die Methode http ist unerwartet beendet worden!"
      say "E: Sub-process http returned an error code (100)" "E: Unterprozess http hat Fehlercode zurückgegeben (100)"
      exit 100
    fi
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
  case $interrupt in
  terminal:installed) kill -INT 0 ;;
  apt:installed) kill -INT $$ ;;
  esac
}

free_kb() { cat "$state/room" 2>/dev/null || echo 99999999; }
tmp_room() { cat "$state/tmp-room" 2>/dev/null || echo 99999999; }

# apt reads every source before it does anything else, and stops at the
# first entry that it cannot parse; in German too, it names the entry in
# English.
read_sources() {
  entry=0 malformed=no
  while read -r type uri _; do
    entry=$((entry + 1))
    case $type in deb | deb-src) case $uri in *:*) ;; *) malformed=yes && break ;; esac ;; esac
  done <"$state/sources.list"
  if [ "$malformed" = yes ]; then
    echo "E: Malformed entry $entry in list file $state/sources.list (URI parse)" >&2
  else
    for file in "$state"/sources.list.d/*.sources; do
      if [ -e "$file" ] && ! grep -q '^URIs:' "$file"; then
        echo "E: Malformed entry 1 in sources file $file (URI)" >&2
        malformed=yes
        break
      fi
    done
  fi
  [ "$malformed" = yes ] || return 0
  say "E: The list of sources could not be read." "E: Die Liste der Quellen konnte nicht gelesen werden."
  exit 100
}

# The inodes of the lock files that are held, each looked up once: setup.sh
# asks every two seconds of a long wait, and an emulator makes each program
# that a case starts slow.
standin_lslocks() {
  [ "$*" = "-n -r -o INODE" ] || exit 1
  for lock in lists archives dpkg; do
    held "$lock" || continue
    [ -s "$state/inode-$lock" ] || ls -i "$(lock_file "$lock")" | awk '{ print $1 }' >"$state/inode-$lock"
    read -r inode <"$state/inode-$lock" && echo "$inode"
  done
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
    # Quoted for the shell, as apt-config quotes: each ' ends the quote,
    # stands escaped, and begins it again.
    quoted=""
    while :; do
      case $value in
      *"'"*)
        quoted="$quoted${value%%"'"*}'\\''"
        value=${value#*"'"}
        ;;
      *) break ;;
      esac
    done
    echo "$1='$quoted$value'"
    shift 2
  done
}

case ${0##*/} in
apt-get) standin_apt_get "$@" ;;
apt-config) standin_apt_config "$@" ;;
sudo) standin_sudo "$@" ;;
dpkg-query) standin_dpkg_query "$@" ;;
lslocks) standin_lslocks "$@" ;;
df)
  [ "$1" = -Pk ] || exit 1
  case $2 in "$state/archives/") free=$(free_kb) ;; *) free=$(tmp_room) ;; esac
  printf 'Filesystem 1024-blocks Used Available Capacity Mounted on\nstand-in 99999999 0 %s 1%% %s\n' "$free" "$2"
  ;;
date) [ "$*" = +%s ] && now ;;
sleep) read -r seconds <"$state/clock" && echo $((seconds + $1)) >"$state/clock" ;;
dpkg) [ "$*" = --print-architecture ] && echo amd64 ;;
id) [ "$*" = -u ] && echo "$STANDIN_UID" ;;
*)
  echo "stand-in: nothing stands in for ${0##*/}" >&2
  exit 127
  ;;
esac
