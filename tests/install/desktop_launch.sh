#!/bin/sh
# Launches the installed desktop entry ENTRY as a desktop does: with GLib's
# launcher, gio launch, on an X server of its own (Xvfb), where the one
# terminal emulator that GLib finds on the PATH is xterm. It has xterm write
# its screen to a file until the screen shows LINES lines with the cursor on
# an empty line below them, copies that screen to SCREEN, checks that the
# terminal runs PROGRAM (its real path), waiting, types Enter, and waits for
# the terminal's window and process to go. Each wait lasts at most LIMIT
# seconds. It works in WORK_DIR, which it empties first, and stops its X
# server, and with it the terminal, whatever happens. A failure ends with a line that says what
# did not happen, and status 1.
#   XVFB=... XTERM=... GIO=... XDOTOOL=... sh desktop_launch.sh ENTRY PROGRAM WORK_DIR LINES LIMIT SCREEN
set -u
entry=$1 installed=$2 work=$3 lines=$4 limit=$5 screen=$6

fail() {
  echo "desktop_launch.sh: $*" >&2
  exit 1
}

{ rm -rf "$work" && mkdir -p "$work/bin" "$work/home" "$work/run"; } || fail "cannot make $work"
ln -s "$XTERM" "$work/bin/xterm" || fail "cannot link $XTERM into $work/bin"
# The screen is written, with the lines scrolled off it, by a key that the
# program never sees, into xterm's folder (as a name, which no path in the
# resource file has to be escaped for). It shows UTF-8, as a desktop's
# terminal does, whatever the C locale of the tools.
cat >"$work/resources" <<EOF || fail "cannot write $work/resources"
XTerm*saveLines: $lines
XTerm*utf8: always
XTerm*locale: false
XTerm*printFileImmediate: screen
XTerm*printOptsImmediate: 9
XTerm*VT100.translations: #override <Key>F12: print-immediate()
EOF

server=""
trap '[ -z "$server" ] || kill "$server" 2>/dev/null' EXIT
trap 'exit 1' HUP INT TERM

# Runs the command given until it succeeds, for up to LIMIT seconds.
within_limit() {
  tries=$((limit * 10))
  until "$@"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

# The server takes the first free display, and names it once it listens.
"$XVFB" -displayfd 3 -nolisten tcp 3>"$work/display" </dev/null >"$work/xvfb.log" 2>&1 &
server=$!
server_ready() {
  kill -0 "$server" 2>/dev/null || fail "Xvfb ended before it listened; it said: $(cat "$work/xvfb.log")"
  display=$(cat "$work/display")
  [ -n "$display" ]
}
within_limit server_ready || fail "Xvfb named no display within $limit s; it said: $(cat "$work/xvfb.log")"
DISPLAY=:$display
export DISPLAY

# A desktop's session, but for what this one lacks: no session bus, and no
# user's files.
(cd "$work/run" && env -i PATH="$work/bin" HOME="$work/home" SHELL=/bin/sh LC_ALL=C DISPLAY="$DISPLAY" \
  XENVIRONMENT="$work/resources" DBUS_SESSION_BUS_ADDRESS=disabled: "$GIO" launch "$entry") >"$work/gio.log" 2>&1 ||
  fail "gio launch $entry failed: $(cat "$work/gio.log")"

terminal_open() {
  window=$("$XDOTOOL" search --onlyvisible --classname xterm 2>/dev/null) && window=${window%%[!0-9]*} && [ -n "$window" ]
}
within_limit terminal_open || fail "gio launch opened no xterm window within $limit s; it said: $(cat "$work/gio.log")"
terminal=$("$XDOTOOL" getwindowpid "$window") || fail "xterm's window $window names no process"
"$XDOTOOL" windowfocus --sync "$window" || fail "cannot give xterm's window $window the keyboard"

# A screen written when xterm got the key, read once it has all been
# written; one that shows less is kept only to show on a failure.
asked=no
screen_shown() {
  set -- "$work/run"/screen*
  if [ ! -e "$1" ]; then
    terminal_open || fail "xterm closed before its screen showed the report's $lines lines"
    [ "$asked" = yes ] || { "$XDOTOOL" key F12 && asked=yes; }
    return 1
  fi
  mv "$1" "$work/shown" || fail "cannot move $1 to $work/shown"
  asked=no
  [ "$(grep -c . "$work/shown")" -ge "$lines" ] && [ -z "$(tail -n 1 "$work/shown")" ]
}
within_limit screen_shown ||
  fail "xterm's screen did not show the report's $lines lines within $limit s; last it showed:
$(cat "$work/shown" 2>/dev/null)"
cp "$work/shown" "$screen" || fail "cannot copy $work/shown to $screen"

# The state of process $1, from the kernel's list: nothing once it is gone.
state() {
  { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 0
  stat=${stat##*) }
  echo "${stat%% *}"
}
# What xterm runs is the installed program, waiting for Enter.
program=""
for stat in /proc/[0-9]*/stat; do
  { read -r fields <"$stat"; } 2>/dev/null || continue
  # shellcheck disable=SC2086 # one word a field
  set -- ${fields##*) }
  [ "$2" = "$terminal" ] || continue
  program=${stat#/proc/}
  program=${program%/stat}
done
[ -n "$program" ] || fail "xterm (process $terminal) runs no program after the report"
ran=$(readlink "/proc/$program/exe")
[ "$ran" = "$installed" ] || fail "xterm (process $terminal) runs $ran, not $installed"
[ "$(state "$program")" = S ] ||
  fail "$installed (process $program) is not waiting after the report: its state is '$(state "$program")'"

"$XDOTOOL" key Return || fail "cannot type Enter in xterm's window"
terminal_closed() {
  ! "$XDOTOOL" search --classname xterm >/dev/null 2>&1 && case $(state "$terminal") in "" | Z) true ;; *) false ;; esac
}
within_limit terminal_closed || fail "xterm (process $terminal) did not close within $limit s of Enter"
