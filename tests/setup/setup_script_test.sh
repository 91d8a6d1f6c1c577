#!/bin/sh
# Runs setup.sh in each case of the table below against the stand-ins of
# setup_script_standins.sh, on a PATH that holds only them and the few
# plain tools setup.sh uses, and checks its status, its last "setup.sh:"
# line and what it asked of sudo and apt-get, in order.
# Usage: setup_script_test.sh SETUP_SH STANDINS WORK_DIR
set -eu

setup=$1 standins=$2 work=$3

# Without a terminal unless a case asks for one, whatever runs the suite.
setsid=$(command -v setsid) || {
  echo "SKIPPED: setsid is missing (Debian: util-linux)"
  exit 0
}
script=$(command -v script) || {
  echo "SKIPPED: script is missing (Debian: bsdutils)"
  exit 0
}
prlimit=$(command -v prlimit) || {
  echo "SKIPPED: prlimit is missing (Debian: util-linux)"
  exit 0
}
tools="sh cat cp env find grep ls mktemp rm sed tee tr true awk"
# The cases that start setup.sh ignoring SIGINT, as below, need a system on
# which the programs that it starts ignore it too, as the kernel has it; an
# emulator may not (HACKING.md names those), and then they cannot run.
# shellcheck disable=SC2016 # expanded by the shells it starts
keeps_ignored_int=$(sh -c 'trap "" INT; exec "$@"' sh sh -c 'sh -c "kill -INT \$\$; echo yes"' 2>/dev/null) || :
# The program NAME on PATH, even where the shell has a builtin of that name.
program() {
  (
    IFS=:
    for folder in $PATH; do
      [ -f "$folder/$1" ] && [ -x "$folder/$1" ] && echo "$folder/$1" && exit 0
    done
    exit 1
  )
}

# The world a case meets, a word each, on top of a user whom sudo lets in
# without a password, lists fetched from a mirror that offers every package,
# and none of them installed:
#   root             run as root
#   sudo=none|password, password=wrong, tty   sudo, and a terminal to ask at
#   have=P,Q held=P gone=P   dpkg has P installed, installed and on hold, or
#                    removed with its configuration left
#   lists=missing|partial|old   no lists, lists that lack cmake, lists
#                    whose downloads fail
#   offers-no=P virtual=P broken=P conflict=P:Q   the mirror lacks P,
#                    has it only as a virtual package, cannot install it
#                    for a held dependency, or installs it only by
#                    removing Q
#   lock=lists|archives|dpkg[:S]   another program holds that lock of apt's
#                    for S seconds, or for ever
#   lslocks=missing  no lslocks to see the kernel's locks with
#   room=K           K kB free for the downloads, which take 1024 each
#   interrupt=terminal|apt[:installed]   a Ctrl-C at the terminal during
#                    the download, or one that only apt gets, or either once
#                    dpkg has installed everything (see the stand-ins)
#   ignoring=INT     setup.sh is started ignoring SIGINT
#   out=full         setup.sh's output goes to /dev/full
#   tmpdir=missing|full|cleaned   TMPDIR names no folder; or setup.sh
#                    runs with a file size limit of 0, as on a full file
#                    system (only its own files in TMPDIR are regular files
#                    that it writes); or a cleaner empties TMPDIR while apt
#                    runs
#   update=fails|silent dpkg=fails interrupted no-sources lang=de
# Columns: what | world | arguments | status | last setup.sh: line (ERE,
# "-" for none) | calls (an ERE for all of them, "-" for none).
cases='
installs what is missing                 |                                | build       | 0 | ^setup.sh: installing g\+\+ make cmake$ | sudo-n simulate download install
counts held packages as installed         | sudo=none held=g++ have=make,cmake | build  | 0 | -                                      | -
installs a removed one kept configured   | gone=make have=g++,cmake       | build       | 0 | ^setup.sh: installing make$            | sudo-n simulate download install
fetches missing lists, as root           | root lists=missing             | build       | 0 | installing g\+\+ make cmake$           | update simulate download install
without sudo, says to be root            | sudo=none                      | build       | 1 | run me as root, or install sudo        | -
sudo without a terminal for its password | sudo=password                  | build       | 1 | sudo refused to let me install g\+\+ make cmake as root without a password .*no terminal | sudo-n
same, when the lists are missing         | sudo=password lists=missing    | build       | 1 | sudo refused .*no terminal             | sudo-n
sudo asks at the terminal                | sudo=password tty              | build       | 0 | installing g\+\+ make cmake$           | sudo-n sudo simulate download install
sudo refuses the password typed          | sudo=password password=wrong tty | build     | 1 | sudo refused to let me install g\+\+ make cmake as root | sudo-n sudo
no apt sources                           | no-sources                     | build       | 1 | has no apt sources                     | sudo-n
an interrupted dpkg                      | interrupted                    | build       | 1 | dpkg was interrupted.*dpkg --configure -a | sudo-n
lists that cannot be fetched             | lists=missing update=fails     | build       | 1 | could not fetch the package lists .*network | sudo-n update
lists that lack a package                | lists=partial                  | build       | 0 | installing g\+\+ make cmake$           | sudo-n simulate update simulate download install
lists too old to download from           | lists=old                      | build       | 0 | installing g\+\+ make cmake$           | sudo-n simulate download update simulate download install
old lists, and the mirror fails too      | lists=old update=fails         | build       | 1 | could not fetch the package lists      | sudo-n simulate download update
a package no source offers               | offers-no=cmake                | build       | 1 | sources offer no cmake \(              | sudo-n simulate update simulate simulate
same, in German                          | offers-no=cmake lang=de        | build       | 1 | sources offer no cmake \(              | sudo-n simulate update simulate simulate
no candidate                             | virtual=make offers-no=cmake   | build       | 1 | sources offer no make cmake \(         | sudo-n simulate update simulate simulate
an install that would remove a package   | conflict=cmake:busybox         | build       | 1 | would remove busybox, and I remove nothing | sudo-n simulate
same, in German                          | conflict=cmake:busybox lang=de | build       | 1 | would remove busybox, and I remove nothing | sudo-n simulate
a held dependency fetches no lists       | broken=cmake                   | build       | 1 | cannot install g\+\+ make cmake beside | sudo-n simulate simulate
dpkg'"'"'s lock held past the wait          | lock=dpkg                      | build       | 1 | could not download .*lock for more than [0-9]+ minutes | sudo-n simulate download
same, in German                          | lock=dpkg lang=de              | build       | 1 | could not download .*lock for more than [0-9]+ minutes | sudo-n simulate download
dpkg'"'"'s lock held a while                | lock=dpkg:30                   | build       | 0 | installing g\+\+ make cmake$           | sudo-n simulate download install
the lists lock held past the wait, as root | root lists=missing lock=lists | build      | 1 | could not fetch the package lists: .*lock for more than | update update
another run fetching the lists, as root  | root lists=missing lock=lists:5 | build      | 0 | installing g\+\+ make cmake$           | update simulate download install
same, in German                          | root lists=missing lock=lists:5 lang=de | build | 0 | installing g\+\+ make cmake$        | update simulate download install
another run fetching lists that lack a package | lists=partial lock=lists:5 | build   | 0 | installing g\+\+ make cmake$           | sudo-n simulate update simulate download install
another run downloading                  | lock=archives:30               | build       | 0 | waiting up to [0-9]+ minutes for .* to let go of .*archives/lock$ | sudo-n simulate download( download)+ install
same, without lslocks                    | lock=archives:30 lslocks=missing | build     | 0 | lslocks is missing \(Debian: util-linux\), so I cannot see when it does | sudo-n simulate download download download download install
the lists lock held past the wait, without lslocks | root lists=missing lock=lists lslocks=missing | build | 1 | could not fetch the package lists: .*lock for more than | update( update)+
no room for the downloads                | room=2000                      | build       | 1 | could not download g\+\+ make cmake: it takes 3 MB in .*/archives/, which has 1 MB free | sudo-n simulate download
same, in German                          | room=2000 lang=de              | build       | 1 | it takes 3 MB in .*/archives/, which has 1 MB free | sudo-n simulate download
Ctrl-C at the terminal                   | interrupt=terminal             | build       | 130 | interrupted by SIGINT before I had installed everything | sudo-n simulate download
Ctrl-C that only apt gets                | interrupt=apt                  | build       | 130 | apt-get was interrupted by SIGINT before I had installed everything | sudo-n simulate download
Ctrl-C, started ignoring SIGINT          | interrupt=terminal ignoring=INT | build      | 130 | apt-get was interrupted by SIGINT before I had installed everything | sudo-n simulate download
Ctrl-C once dpkg has installed everything | interrupt=terminal:installed  | build       | 130 | ^setup.sh: interrupted by SIGINT, but everything is installed | sudo-n simulate download install
same, that only apt gets                 | interrupt=apt:installed        | build       | 130 | apt-get was interrupted by SIGINT, but everything is installed | sudo-n simulate download install
output to a full device                  | out=full                       | build       | 1 | could not write apt-get.s output to my standard output \(write error: No space left on device\) | sudo-n simulate download
lists that fail to come, unexplained     | lists=missing update=silent    | build       | 1 | could not fetch the package lists .*ended with status 100, and said nothing of why | sudo-n update
no folder for temporary files            | tmpdir=missing                 | build       | 1 | could not make a temporary folder in .*/none \(mktemp said why | sudo-n
a full folder for temporary files        | tmpdir=full                    | build       | 1 | could not write my temporary files in .*/tmp \(File too large\); make room there | sudo-n
one emptied during the run               | tmpdir=cleaned                 | build       | 1 | could not write my temporary files in .*/tmp \(No such file or directory\) | sudo-n simulate download
dpkg fails                               | dpkg=fails                     | build       | 1 | apt-get could not install g\+\+ make cmake \( | sudo-n simulate download install
apt installs a virtual package'"'"'s provider | virtual=cmake:cmake-data        | build    | 1 | but dpkg has not installed cmake$      | sudo-n simulate download install
no mode                                  |                                |             | 2 | name what to install; usage: sh setup.sh build . test . cross . ci$ | -
an unknown mode                          |                                | bogus       | 2 | unknown mode .bogus.; usage:           | -
more than a mode                         |                                | build extra | 2 | build takes nothing more, but was given: extra; usage: | -
'

# Trims the blanks around a column, in the shell alone: a case's own
# programs are what an emulator makes slow.
trim() {
  set -- "${1#"${1%%[![:space:]]*}"}"
  echo "${1%"${1##*[![:space:]]}"}"
}
list() { echo "$1" | tr , ' '; }

count=0
rm -rf "$work"
mkdir -p "$work/bin"
# The tools and stand-ins on each case's PATH, linked once, for each case to copy.
for tool in $tools; do ln -s "$(program "$tool")" "$work/bin/$tool"; done
for tool in apt-get apt-config dpkg dpkg-query id sudo lslocks df date sleep; do ln -s "$standins" "$work/bin/$tool"; done
echo "$cases" | while IFS='|' read -r what world arguments want_status want_line want_calls; do
  [ -n "$what" ] || continue
  what=$(trim "$what") world=$(trim "$world") arguments=$(trim "$arguments") want_status=$(trim "$want_status")
  want_line=$(trim "$want_line") want_calls=$(trim "$want_calls")
  count=$((count + 1))
  dir=$work/$count
  mkdir -p "$dir/lists" "$dir/archives" "$dir/dpkg/updates" "$dir/sources.list.d"
  cp -R -P "$work/bin" "$dir/bin"
  : >"$dir/lists/lock"
  : >"$dir/archives/lock"
  : >"$dir/dpkg/lock-frontend"
  printf '%s\n' g++ make cmake busybox >"$dir/mirror"
  : >"$dir/dpkg.db"
  : >"$dir/calls"
  echo 1000000 >"$dir/clock"
  echo "deb http://mirror.invalid/debian stable main" >"$dir/sources.list"
  uid=1000 sudo=nopasswd password=right tty=no lang=C.UTF-8 lists=fresh out=$dir/out tmpdir="" ignoring="" full=no

  for word in $world; do
    value=${word#*=}
    case $word in
    root) uid=0 ;;
    sudo=none) rm "$dir/bin/sudo" ;;
    sudo=*) sudo=$value ;;
    password=*) password=$value ;;
    tty) tty=yes ;;
    lang=de) lang=de_DE.UTF-8 ;;
    have=*) for p in $(list "$value"); do echo "$p install ok installed" >>"$dir/dpkg.db"; done ;;
    held=*) for p in $(list "$value"); do echo "$p hold ok installed" >>"$dir/dpkg.db"; done ;;
    gone=*) for p in $(list "$value"); do echo "$p deinstall ok config-files" >>"$dir/dpkg.db"; done ;;
    lists=*) lists=$value ;;
    offers-no=*) sed -i "/^${value}\$/d" "$dir/mirror" ;;
    virtual=*:*) sed -i "s/^${value%%:*}\$/& provided-by=${value#*:}/" "$dir/mirror" ;;
    virtual=*) sed -i "s/^${value}\$/& no-candidate/" "$dir/mirror" ;;
    broken=*) sed -i "s/^${value}\$/& held-dependency/" "$dir/mirror" ;;
    conflict=*) sed -i "s/^${value%%:*}\$/& removes=${value#*:}/" "$dir/mirror" ;;
    update=fails) : >"$dir/update-fails" ;;
    update=silent) : >"$dir/update-silent" ;;
    lock=*:*) echo $((1000000 + ${value#*:})) >"$dir/lock-${value%:*}" ;;
    lock=*) echo 9999999999 >"$dir/lock-$value" ;;
    lslocks=missing) rm "$dir/bin/lslocks" ;;
    room=*) echo "$value" >"$dir/room" ;;
    interrupt=*) echo "$value" >"$dir/interrupt" ;;
    ignoring=INT) ignoring=INT ;;
    out=full) out=/dev/full ;;
    tmpdir=missing) tmpdir=$dir/none ;;
    tmpdir=full) tmpdir=$dir/tmp full=yes out=/dev/null && mkdir "$tmpdir" && : >"$dir/tmp-full" && ln -s "$prlimit" "$dir/bin/prlimit" ;;
    tmpdir=cleaned) tmpdir=$dir/tmp && mkdir "$tmpdir" && : >"$dir/tmp-cleaned" ;;
    dpkg=fails) : >"$dir/dpkg-fails" ;;
    interrupted) : >"$dir/dpkg/updates/0001" ;;
    no-sources) echo "# deb http://mirror.invalid/debian stable main" >"$dir/sources.list" ;;
    *)
      echo "the case '$what' names '$word', which no world has" >&2
      exit 2
      ;;
    esac
  done
  if [ "$ignoring" = INT ] && [ "$keeps_ignored_int" != yes ]; then
    echo "  $what" >>"$work/cannot-run"
    continue
  fi
  lists_file=$dir/lists/mirror.invalid_dists_stable_main_binary-amd64_Packages
  case $lists in
  fresh) cp "$dir/mirror" "$lists_file" ;;
  partial) grep -vx cmake "$dir/mirror" >"$lists_file" ;;
  old) { cat "$dir/mirror" && echo old; } >"$lists_file" ;;
  esac

  # shellcheck disable=SC2086 # the arguments, a word each
  set -- env -i PATH="$dir/bin" HOME="$dir" LANG="$lang" SHELL="$dir/bin/sh" STANDIN_DIR="$dir" STANDIN_UID="$uid" \
    STANDIN_SUDO="$sudo" STANDIN_PASSWORD="$password"
  [ -z "$tmpdir" ] || set -- "$@" TMPDIR="$tmpdir"
  err=$dir/err
  if [ "$full" = yes ]; then
    # A write past the limit fails, where SIGXFSZ is ignored; what
    # setup.sh says comes through a pipe.
    # shellcheck disable=SC2016 # expanded by the shell it starts
    set -- sh -c 'trap "" XFSZ; exec "$@"' sh "$prlimit" --fsize=0: "$@"
    err=$dir/err.fifo
    mkfifo "$err"
    cat "$err" >"$dir/err" &
  fi
  # shellcheck disable=SC2016 # expanded by the shell it starts
  [ -z "$ignoring" ] || set -- "$@" sh -c 'trap "" INT; exec "$@"' sh
  status=0
  if [ "$tty" = yes ]; then
    # script(1) gives setup.sh a terminal, and prints all it says.
    # shellcheck disable=SC2016 # expanded by the shell script starts
    "$setsid" -w "$@" SETUP_SH="$setup" "$script" -qec "sh \"\$SETUP_SH\" $arguments" /dev/null </dev/null \
      >"$dir/said" 2>&1 || status=$?
    tr -d '\r' <"$dir/said" >"$dir/err"
  else
    # shellcheck disable=SC2086
    "$setsid" -w "$@" sh "$setup" $arguments </dev/null >"$out" 2>"$err" || status=$?
    wait
  fi
  last_line=$(grep '^setup.sh: ' "$dir/err" | tail -n 1) || :
  calls=$(tr '\n' ' ' <"$dir/calls" | sed 's/ $//')

  wrong=""
  [ "$status" = "$want_status" ] || wrong="$wrong
  status $status, not $want_status"
  if [ "$want_line" = - ]; then
    [ -z "$last_line" ] || wrong="$wrong
  said \"$last_line\", where nothing was to be said"
  else
    echo "$last_line" | grep -Eq -- "$want_line" || wrong="$wrong
  its last setup.sh: line \"$last_line\" does not match /$want_line/"
  fi
  # The shell's own errors name the script.
  ! grep -qF "$setup: " "$dir/err" || wrong="$wrong
  the shell said: $(grep -F "$setup: " "$dir/err")"
  # No error of apt's is shown twice.
  again=$(grep '^E: ' "$dir/err" | sort | uniq -d) || :
  [ -z "$again" ] || wrong="$wrong
  it showed again: $again"
  # A failure says its cause last.
  [ "$status" = 0 ] || [ "$(tail -n 1 "$dir/err")" = "$last_line" ] || wrong="$wrong
  it did not end with a setup.sh: line"
  echo "${calls:--}" | grep -Eqx -- "$want_calls" || wrong="$wrong
  it called \"${calls:--}\", not \"$want_calls\""
  if [ -n "$wrong" ]; then
    echo "FAILED: $what (world: ${world:-as it is}; arguments: ${arguments:-none}):$wrong"
    echo "  what it said:"
    sed 's/^/    /' "$dir/err"
    echo "$count" >>"$work/failed"
  else
    echo "ok: $what"
  fi
done
[ ! -e "$work/failed" ] || {
  echo "$(wc -l <"$work/failed") case(s) failed"
  exit 1
}
if [ -e "$work/cannot-run" ]; then
  echo "SKIPPED: here a shell started ignoring SIGINT, as these cases start setup.sh, starts programs that do not ignore it: this machine's emulator loses an ignored signal across exec (HACKING.md), so these cases could not run:"
  cat "$work/cannot-run"
fi

