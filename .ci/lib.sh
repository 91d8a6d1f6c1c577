#!/usr/bin/env bash
# CI's machinery, which .ci/run calls to run each stage of .ci/stages.txt:
#   bash .ci/lib.sh NAME WHERE FUNCTION ARGUMENT...
# It makes or enters the place WHERE names, runs there the stage FUNCTION
# of .ci/stages.sh with the ARGUMENTs, whose steps each log to
# build-ci/NAME/STEP.log, prints what each did, and fails when a step fails
# or skips a test, writing what failed to build-ci/NAME.failed. .ci/run sets
# the environment: CI_LOGS (build-ci), CI_WORK (roots and the files that
# stages hand on), CI_MIRROR and CI_RELEASE (this machine's mirror and
# release).
#   bash .ci/lib.sh --leave
# ends what still runs in CI_WORK's roots, unmounts all that is mounted in
# CI_WORK and removes it.
set -euo pipefail
: "${CI_LOGS:?}" "${CI_WORK:?}"

# Ends every process whose root or working folder is in CI_WORK (one that a
# stage started in a root, which outlived it), unmounts every mount point
# below CI_WORK, the deepest first (in /proc/mounts a space is \040), and
# removes CI_WORK once none is left.
leave() {
  local point left=0 proc found
  for proc in /proc/[0-9]*; do
    found=$(readlink "$proc/root" "$proc/cwd" 2>/dev/null) || continue
    case $'\n'$found/ in *$'\n'"$CI_WORK"/*)
      echo ".ci/lib.sh: ending process ${proc#/proc/}, still in $CI_WORK: $(tr '\0' ' ' <"$proc/cmdline" 2>/dev/null || :)" >&2
      kill -KILL "${proc#/proc/}" 2>/dev/null || :
      ;;
    esac
  done
  while IFS= read -r point; do
    umount "$point" 2>/dev/null || umount -l "$point" || { echo ".ci/lib.sh: could not unmount $point" >&2; left=1; }
  done < <(awk '{ print $2 }' /proc/mounts | while IFS= read -r point; do printf '%b\n' "$point"; done |
    awk -v work="$CI_WORK/" 'index($0, work) == 1' | sort -r)
  if [ "$left" = 0 ]; then rm -rf "$CI_WORK" || echo ".ci/lib.sh: could not remove all of $CI_WORK" >&2; fi
}

# --- Steps

# The tests that a log of ctest's says it skipped or did not run, and what
# other checks said they skipped.
skipped_tests() {
  awk '
    /\*\*\*(Skipped|Not Run|Disabled)/ { line = $0; sub(/^.*Test +#[0-9]+: /, "", line); sub(/ *\.+ *\*\*\*/, ": ", line); sub(/ +[0-9.]+ sec$/, "", line); print line; next }
    /^The following tests did not run:/ { listing = 1; next }
    listing && /^\t/ { line = $0; sub(/^\t *[0-9]+ - /, "", line); print line; next }
    { listing = 0 }
    /SKIPPED:|SKIP: /' "$1" | sort -u
}

# ctest's list of the tests that failed, from a log that holds it.
failed_tests() {
  awk '/^The following tests FAILED:/ { listing = 1; print; next } listing && /^\t/ { print; next } { listing = 0 }' "$1"
}

# What the first failed tests of a log of ctest's (run with
# --output-on-failure) said: for each of the first three, its line of
# ctest's with its reason, and under it the blocks where GoogleTest says
# what was expected and what came (its first two, of at most 15 lines), or,
# of a test that is no GoogleTest case, its last 8 lines; each line cut at
# 240 characters.
failure_details() {
  awk '
    function show(text) { print (length(text) > 240 ? substr(text, 1, 240) "..." : text) }
    function flush(   i) {
      if (testing && !blocks) for (i = (kept > 8 ? kept - 7 : 1); i <= kept; i++) show("    " last[i])
      testing = 0
    }
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / || /^[0-9]+% tests passed/ || /^The following tests/ {
      flush()
      if ($0 ~ /\*\*\*/ && $0 !~ /\*\*\*(Skipped|Not Run|Disabled)/ && ++tests <= 3) {
        line = $0; sub(/^.*Test +#[0-9]+: /, "", line); sub(/ *\.+ *\*\*\*/, ": ", line); sub(/ +[0-9.]+ sec$/, "", line)
        print "  " line
        testing = 1; blocks = 0; kept = 0; showing = 0
      }
      next
    }
    !testing { next }
    /: (Failure|Skipped)$/ { showing = (++blocks <= 2); shown = 0; if (showing) { sub(/^.*\//, ""); show("    " $0) }; next }
    /^\[ *(RUN|OK|FAILED|SKIPPED|PASSED|=+|-+) *\]/ { showing = 0; next }
    showing && ++shown <= 15 { show("    " $0) }
    /[^ \t]/ { last[++kept] = $0 }
    END { flush() }' "$1"
}

# step ID WHAT COMMAND...: runs COMMAND under set -e (which a function run
# in a test would not have), its output in $stage_logs/ID.log, where later
# steps may read it. On failure, or when that log shows a skipped test, it
# fails, with a report in build-ci/NAME.failed: the step, what it skipped or
# the log's last lines and ctest's failed tests, and the log's path.
step() {
  local what=$2${speaking:+, in $speaking} log=$stage_logs/$1.log begun=$SECONDS status=0 skipped last details
  shift 2
  (set -e; "$@") >"$log" 2>&1 </dev/null &
  wait $! || status=$?
  skipped=$(skipped_tests "$log")
  if [ "$status" = 0 ] && [ -z "$skipped" ]; then
    echo "passed: $what ($((SECONDS - begun)) s)"
    grep -hE '^[0-9]+% tests passed' "$log" | tail -n 1 || true
    return
  fi
  {
    if [ "$status" = 0 ]; then
      printf 'FAILED: %s (%s s), as CI allows no skipped test, and it skipped:\n%s\n' "$what" "$((SECONDS - begun))" "$skipped"
    else
      echo "FAILED: $what ($((SECONDS - begun)) s, status $status); its last lines:"
      last=$(tail -n 30 "$log")
      echo "$last"
      # ctest's list, when the lines after it have hidden it.
      if [[ $last != *"The following tests FAILED:"* ]]; then failed_tests "$log"; fi
      details=$(failure_details "$log")
      if [ -n "$details" ]; then printf 'What the first failed tests said:\n%s\n' "$details"; fi
    fi
    echo "Its whole log: $log"
  } >"$CI_LOGS/$name.failed"
  echo "FAILED: $what: see the end of CI's output, or $CI_LOGS/$name.failed"
  return 1
}

# --- Places: this machine, or a root, in which run runs a shell command.

root="" tree=$PWD enter=(chroot) root_env=() speak="" speaking=""

# Runs a shell command where the stage runs, in its tree, after speak (which
# sets a language: in_language in .ci/stages.sh).
run() {
  if [ -z "$root" ]; then
    (cd "$tree" && bash -c "$speak$1")
    return
  fi
  run_as root /root "$speak$1"
}

# run_as USER HOME COMMAND: runs a shell command in the root as USER, in a
# clean environment, from the tree; the root's downloads are shared.
run_as() {
  local status=0
  share_downloads "$CI_WORK/debs/$base" "$root/var/cache/apt/archives"
  "${enter[@]}" --userspec="$1:$1" "$root" /usr/bin/env -i HOME="$2" LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "${root_env[@]}" /bin/bash -c "cd '${tree#"$root"}' && $3" </dev/null || status=$?
  share_downloads "$root/var/cache/apt/archives" "$CI_WORK/debs/$base"
  return "$status"
}

# Links into folder TO the packages of FROM that it lacks, so that a root of
# a release downloads a package that another has already downloaded no more.
share_downloads() {
  mkdir -p "$2"
  find "$1" -maxdepth 1 -name '*.deb' -exec ln -t "$2" {} + 2>/dev/null || true
}

# Installs Debian packages where the stage runs, for CI's own checks.
install() {
  run "DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends --no-remove $*"
}

# Copies the tree's files, those of git's index and the others it does not
# ignore, into folder TO.
copy_tree() {
  mkdir -p "$1"
  git ls-files -z --cached --others --exclude-standard | tar --null -T - -c | tar -x -C "$1"
}

# Makes root a copy of the minimal root BASE in CI_WORK/roots/NAME, with no
# package lists, as a new machine has, and this tree in /root/ostrafel, and
# mounts in it what programs need.
new_root() {
  local point
  root=$CI_WORK/roots/$name
  mkdir -p "$CI_WORK/roots"
  cp -a "$CI_WORK/base/$base" "$root"
  find "$root/var/lib/apt/lists" -maxdepth 1 -type f -delete
  for point in proc dev dev/pts; do
    if [ "$point" = proc ]; then mount -t proc proc "$root/proc"; else mount --bind "/$point" "$root/$point"; fi
  done
  tree=$root/root/ostrafel
  copy_tree "$tree"
}

# lacking_packages RELEASE ARCH COMMAND...: runs COMMAND, which makes a root
# of RELEASE for ARCH with apt, in a step; when it fails as the mirror lacks
# packages that apt was to download (not found, 404), it says so, naming
# them, from what apt said in the step's log.
lacking_packages() {
  local release=$1 arch=$2 status=0 lacking
  shift 2
  "$@" || status=$?
  [ "$status" != 0 ] || return 0
  lacking=$(awk 'seen && /^ +404 / { print name } { seen = /^Err:[0-9]+ / ; name = $(NF - 2) " " $NF }' "$stage_logs/root.log" | sort -u)
  if [ -n "$lacking" ]; then
    echo "this machine's mirror lacks $(wc -l <<<"$lacking") packages of $release for $arch that the root needs, so no root of $release for $arch can be made here:"
    echo "$lacking" | paste -s -d ' ' | sed 's/ \([^ ]*\) / \1, /g'
  fi
  return "$status"
}

# Sets the place that WHERE names (see .ci/stages.txt).
place() {
  case $1 in
  machine) ;;
  fresh:*)
    base=${1#fresh:}
    case $base in *-i386) enter=(setarch i686 chroot) ;; esac
    new_root
    ;;
  emulated:*)
    # A root of RELEASE for ARCH, run by the qemu-user of the stage
    # qemu-user, which the build is told to give more time.
    base=${1#emulated:}
    local release=${base%-*} arch=${base#*-} qemu=$CI_WORK/qemu-user
    root=$CI_WORK/roots/$name
    mkdir -p "$CI_WORK/roots"
    enter=(bash "$PWD/.ci/emulated" "$qemu" "$arch" "$root" chroot)
    root_env=(DEB_BUILD_OPTIONS=parallel="$jobs" OSTRAFEL_TEST_TIME_FACTOR=4)
    local options=(--mode=root --variant=buildd --arch="$arch" --skip=check/qemu --dpkgopt=force-unsafe-io)
    # See debootstrap_root.
    if [ "$release" = sid ]; then options+=(--aptopt='Acquire::Check-Valid-Until "false"'); fi
    local cpu
    cpu=$(cmake -DARCHITECTURE="$arch" -DFACT=qemu_cpu -P toolchains/query.cmake)
    step root "mmdebstrap --variant=buildd --arch=$arch $release, under $("$qemu/usr/bin/qemu-$cpu" --version | head -n 1)" \
      lacking_packages "$release" "$arch" bash .ci/emulated "$qemu" "$arch" "" mmdebstrap "${options[@]}" "$release" "$root" "$CI_MIRROR"
    tree=$root/root/ostrafel
    copy_tree "$tree"
    ;;
  tools:"$CI_RELEASE") echo "on this machine, which runs ${1#tools:}" ;;
  tools:*)
    base=${1#tools:}
    root_env=(CMAKE_BUILD_PARALLEL_LEVEL="$jobs")
    if [ "$name" = "tools-$base" ]; then
      new_root
      return
    fi
    # The other stages of these tools change nothing in their root but a
    # tree of their own.
    root=$CI_WORK/roots/tools-$base
    tree=$root/root/$name
    copy_tree "$tree"
    ;;
  *)
    echo ".ci/lib.sh: no place '$1'" >&2
    return 1
    ;;
  esac
}

# --- Stages

# A stage's builds share no jobs with CI's make.
unset MAKEFLAGS MFLAGS MAKELEVEL
if [ "$1" = --leave ]; then
  leave
  exit
fi
name=$1 where=$2
shift 2
stage_logs=$CI_LOGS/$name
# What a build that a stage starts may take of the cores beside the others.
jobs=$(($(nproc) < 4 ? $(nproc) : 4))
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs
machinery=" $(compgen -A function | tr '\n' ' ') "
# shellcheck source=.ci/stages.sh
. .ci/stages.sh

mkdir -p "$stage_logs"
begun=$SECONDS status=0
# Every other stage waits for the roots, whose dpkg runs one process against
# the many of the builds beside it: it goes first. So does the native build
# under qemu, the longest stage by far, with the qemu it needs, lest it end
# alone after all the others.
case $name in root-* | tools-* | qemu-user | native-*) renice -n -10 -p $$ >/dev/null ;; esac
{
  (
    set -e
    if ! declare -F "${1:-}" >/dev/null || [[ $machinery == *" $1 "* ]]; then
      echo ".ci/lib.sh: the row of $name runs '${1:-}', which is no function of .ci/stages.sh"
      exit 1
    fi
    place "$where"
    "$@"
  ) &
  wait $! || status=$?
} >"$CI_LOGS/$name.log" 2>&1 </dev/null
if [ "$status" = 0 ]; then verdict=passed; else verdict=FAILED; fi
# A failure outside the steps: the stage's own last lines.
if [ "$status" != 0 ] && [ ! -f "$CI_LOGS/$name.failed" ]; then
  {
    echo "FAILED: the stage's own commands (status $status); its last lines:"
    tail -n 30 "$CI_LOGS/$name.log"
    echo "Its whole log: $CI_LOGS/$name.log"
  } >"$CI_LOGS/$name.failed"
fi
# The processor time that the stage's commands took, which shows what a
# stage costs however many ran beside it; bash writes it with the decimal
# sign of the locale's language.
LC_ALL=C times >"$CI_LOGS/$name.times"
cpu=$(awk 'NR == 2 { split($1, user, /[ms]/); split($2, sys, /[ms]/); printf "%d", user[1] * 60 + user[2] + sys[1] * 60 + sys[2] }' "$CI_LOGS/$name.times")
echo "$verdict $((SECONDS - begun)) $cpu" >"$CI_LOGS/$name.status"
printf '\n##### %s: %s after %s s (processor time %s s)\n' "$name" "$verdict" "$((SECONDS - begun))" "$cpu"
cat "$CI_LOGS/$name.log"
exit "$status"
