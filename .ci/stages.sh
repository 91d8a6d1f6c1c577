# shellcheck shell=bash
# shellcheck disable=SC2154 # base, root, tree and stage_logs are .ci/lib.sh's
# The stages that the rows of .ci/stages.txt run, each a function and a
# series of steps (.ci/lib.sh, which reads this file, runs them), and the
# functions they share. A stage hands on its package in CI_WORK/out/RELEASE.

# The README's code blocks, in order: the first builds and runs the
# program, the second passes the tests. Read from the README itself, so that
# the two cannot drift apart.
readme_block() {
  awk -v n="$1" 'prev == "" && /^    / { if (++block == n) { sub(/^    /, ""); print; exit } } { prev = $0 }' README.md
}

# The first line of the README's code blocks that holds TEXT.
readme_line() {
  awk -v text="$1" 'prev ~ /^(    .*)?$/ && /^    / && index($0, text) { sub(/^    /, ""); print; exit } { prev = $0 }' README.md
}

# Checks that FILE holds one whole report with the shipped settings.
check_report() {
  cmake -DREPORT_FILE="$1" -DVERSION="$(sed -n '1s/^ostrafel (\([^)]*\)).*/\1/p' debian/changelog)" \
    -P tests/check_report.cmake
}

# tree_listing DIR [FOLDER...]: lists DIR's files with their checksums, but
# those in its FOLDERs, so that two listings show what a build changed.
tree_listing() {
  local dir=$1 prune=() folder
  shift
  for folder in "$@"; do prune+=(-path "./$folder" -prune -o); done
  (cd "$dir" && find . "${prune[@]}" -printf '%y %m %p %l\n' | sort &&
    find . "${prune[@]}" -type f -print0 | sort -z | xargs -0 sha256sum)
}

# debootstrap_into DIR OPTION... RELEASE: debootstrap from this machine's
# mirror, once more from the start should the mirror fail it once.
debootstrap_into() {
  local dir=$1
  shift
  debootstrap "$@" "$dir" "$CI_MIRROR" || { rm -rf "$dir" && debootstrap "$@" "$dir" "$CI_MIRROR"; }
}

# Makes the minimal root BASE (RELEASE, or RELEASE-i386) in CI_WORK/base,
# from this machine's mirror, for new_root to copy.
debootstrap_root() {
  local release=${1%-i386} arch dir=$CI_WORK/base/$1
  arch=$(dpkg --print-architecture)
  if [ "$release" != "$1" ]; then arch=i386; fi
  mkdir -p "$CI_WORK/base"
  step debootstrap "debootstrap --arch=$arch --variant=minbase $release" debootstrap_into "$dir" --arch="$arch" --variant=minbase "$release"
  # This machine's mirror of unstable is a snapshot, whose lists apt would
  # call expired. Only CI's roots say so, and only they leave dpkg's
  # writes unsynced, as roots thrown away after the run; setup.sh does
  # neither.
  if [ "$release" = sid ]; then
    echo 'Acquire::Check-Valid-Until "false";' >"$dir/etc/apt/apt.conf.d/99ci-snapshot"
  fi
  echo force-unsafe-io >"$dir/etc/dpkg/dpkg.cfg.d/ci-unsafe-io"
}

# A tools root: sh setup.sh cross, and CI's own checks' PACKAGES.
install_tools() {
  if [ -z "$root" ]; then
    echo "sh setup.sh ci installed them"
    return
  fi
  step setup "sh setup.sh cross" run "sh setup.sh cross"
  step install "install $*" install "$@"
}

# The README's commands on a new machine. The test command's suite builds
# the package, as its package commands do but for apt-get build-dep, which
# setup.sh stood for, and judges that build (Package.*): here apt-get
# build-dep must then find nothing missing, and that build is the one that
# the README's apt-get install installs, the autopkgtest tests, and
# debian/rules clean cleans.
fresh() {
  local run_command test_command build_command install_command out=$CI_WORK/out/$base arch build first
  run_command=$(readme_block 1)
  test_command=$(readme_block 2)
  build_command=$(readme_line "dpkg-buildpackage")
  install_command=$(readme_line "apt-get install ../")
  [[ $test_command == *ctest* ]] || { echo "the README's second code block is not its test command: $test_command"; return 1; }
  [[ $test_command =~ cmake\ -B\ ([^ ]+) ]] || { echo "the README's test command names no build tree (cmake -B): $test_command"; return 1; }
  build=${BASH_REMATCH[1]}
  [[ $build_command == *" && dpkg-buildpackage "* ]] && [ -n "$install_command" ] || {
    echo "the README has no package commands 'apt-get ... && dpkg-buildpackage ...' and 'apt-get install ../...': $build_command, $install_command"
    return 1
  }
  arch=$(run "dpkg --print-architecture")

  step run "README: $run_command" run "$run_command"
  sed -n '/^Ostrafel /,$p' "$stage_logs/run.log" >"$stage_logs/report.txt"
  step report "a whole report" check_report "$stage_logs/report.txt"
  step test "README: $test_command" run "$test_command"

  # The package that the suite built and judged, where dpkg-buildpackage
  # leaves it: above the tree.
  first=$tree/$build/tests/package/debian/first
  step build-dep "README: ${build_command%% && dpkg-buildpackage *}, with nothing left to install" \
    run "set -o pipefail && ${build_command%% && dpkg-buildpackage *} -y --no-remove | tee ../build-dep.txt &&
      grep -q '^0 upgraded, 0 newly installed' ../build-dep.txt"
  mkdir -p "$out"
  cp "$first"/ostrafel_* "$root/root/"
  cp "$first"/ostrafel_* "$out/"
  step install "README: $install_command, the suite's build of the package" run "${install_command/apt-get /apt-get -y }"

  # As a user who cannot write to system folders: the test asks for no root.
  chroot "$root" useradd --create-home tester
  step autopkgtest "autopkgtest, as a user" \
    autopkgtest --no-built-binaries --user=tester "$out"/ostrafel_*_"$arch".deb "$tree" -- chroot "$root"
  grep -h '^installed-program ' "$stage_logs/autopkgtest.log" | tail -n 1

  # The suite's copy of the source, as the package build found it: the
  # source without its build trees.
  tree_listing "$tree" "$build" >"$stage_logs/tree-before.txt"
  step clean "debian/rules clean" run "cd '${first#"$root"}/ostrafel' && debian/rules clean"
  tree_listing "$first/ostrafel" >"$stage_logs/tree-after.txt"
  step cleaned "the clean left the source as the package build found it" \
    diff -u "$stage_logs/tree-before.txt" "$stage_logs/tree-after.txt"
}

# The package built in the root as a user does, after apt-get build-dep.
native_package() {
  local home=/home/builder
  "${enter[@]}" "$root" useradd --create-home builder
  mv "$tree" "$root$home/ostrafel"
  tree=$root$home/ostrafel
  "${enter[@]}" "$root" chown -R builder: "$home/ostrafel"
  step build-dep "apt-get update && apt-get build-dep ./" run "apt-get update && DEBIAN_FRONTEND=noninteractive apt-get build-dep -y ./"
  step package "dpkg-buildpackage -us -uc, as a user" run_as builder "$home" "dpkg-buildpackage -us -uc"
}

# Debian 13's qemu-user, unpacked from its package, for the emulated roots;
# its lists, from this machine's mirror, are its own.
unpack_qemu_user() {
  local apt=$CI_WORK/qemu-user-apt options
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial"
  echo "deb $CI_MIRROR trixie main" >"$apt/sources.list"
  options=(-o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null -o Dir::State::Lists="$apt/lists"
    -o Dir::Cache="$apt/cache" -o APT::Architectures="$(dpkg --print-architecture)" -o APT::Sandbox::User=root)
  step download "apt-get download trixie's qemu-user" \
    bash -c 'cd "$0" && apt-get "$@" update && apt-get "$@" download qemu-user' "$apt" "${options[@]}"
  step unpack "dpkg-deb -x qemu-user" dpkg-deb -x "$apt"/qemu-user_*.deb "$CI_WORK/qemu-user"
  "$CI_WORK/qemu-user/usr/bin/qemu-s390x" --version | head -n 1
}

# The package built by .ci/reprotest, with its build dependencies and
# reprotest's tools.
reprotest_stage() {
  step tools "apt-get build-dep ./, and install reprotest, diffoscope-minimal, faketime, locales-all and sudo" \
    run "apt-get update && DEBIAN_FRONTEND=noninteractive apt-get build-dep -y ./ &&
      DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends reprotest diffoscope-minimal faketime locales-all sudo"
  step reprotest "sh .ci/reprotest" run "sh .ci/reprotest"
}

# What piuparts needs for RELEASE: its minimal root, and the mirror.
piuparts_options() {
  echo "--existing-chroot=$CI_WORK/base/$1 --mirror=$CI_MIRROR"
  # See debootstrap_root.
  if [ "$1" = sid ]; then echo --no-check-valid-until; fi
  # debconf's own temporary folder, which the debconf of Debian 13 and later
  # leaves after any install, and Debian 12's piuparts does not ignore.
  echo --ignore=/var/cache/debconf/tmp.ci/
}

piuparts_stage() {
  # shellcheck disable=SC2046 # one word an option
  step piuparts "piuparts: install and purge on $1" \
    piuparts $(piuparts_options "$1") --distribution="$1" "$CI_WORK/out/$1"/ostrafel_*.deb
  grep -h 'INFO: PASS:' "$stage_logs/piuparts.log" | sed 's/^.*INFO: //'
}

upgrade() {
  local repo=$CI_WORK/repo scripts=$CI_WORK/piuparts-scripts
  # bookworm's package, from a repository of its own that apt can see.
  mkdir -p "$repo" "$scripts"
  cp "$CI_WORK/out/bookworm"/ostrafel_*.deb "$repo/"
  (cd "$repo" && dpkg-scanpackages . >Packages)
  # piuparts runs it after each upgrade of the system: then the program
  # installed before the upgrade, if any, must still run.
  cat >"$scripts/post_distupgrade_program_runs" <<'EOF'
#!/bin/sh
set -e
if [ -x /usr/games/ostrafel ]; then
  /usr/games/ostrafel </dev/null >/tmp/report.txt
  grep -q '^Ostrafel ' /tmp/report.txt
  echo "the program installed before the upgrade runs on $PIUPARTS_DISTRIBUTION"
fi
EOF
  chmod +x "$scripts/post_distupgrade_program_runs"
  # shellcheck disable=SC2046 # one word an option
  step piuparts "piuparts: bookworm's package upgraded with the system to trixie, then trixie's" \
    piuparts $(piuparts_options bookworm) --distribution=bookworm --distribution=trixie --scriptsdir="$scripts" \
    --bindmount="$repo" --extra-repo="deb [trusted=yes] file://$repo ./" "$CI_WORK/out/trixie"/ostrafel_*.deb
  grep -h 'the program installed before the upgrade runs' "$stage_logs/piuparts.log" | sed 's/^ *//'
}

# The package cross-built for Debian architecture ARCH, as Debian's cross
# builders do, checked by lintian, and its program's report under qemu.
cross_package() {
  local arch=$1 triplet qemu
  triplet=$(cmake -DARCHITECTURE="$arch" -DFACT=triplet -P toolchains/query.cmake)
  qemu=$(cmake -DARCHITECTURE="$arch" -DFACT=qemu_cpu -P toolchains/query.cmake)
  step add-architecture "dpkg --add-architecture $arch && apt-get update" run "dpkg --add-architecture $arch && apt-get update"
  step install "install crossbuild-essential-$arch, libc6-dev:$arch, lintian and qemu-user" \
    install "crossbuild-essential-$arch libc6-dev:$arch lintian qemu-user"
  step package "apt-get build-dep -a $arch -Pcross,nocheck ./ && dpkg-buildpackage -a $arch -Pcross,nocheck" \
    run "apt-get build-dep -y -a $arch -Pcross,nocheck ./ && DEB_BUILD_OPTIONS=nocheck dpkg-buildpackage -a $arch -Pcross,nocheck -us -uc"
  step lintian "lintian on the $arch .changes" run "cmake -DCHANGES=\"\$(echo /root/ostrafel_*_$arch.changes)\" -P tests/package/lintian.cmake"
  step qemu "the $arch program's report under qemu" \
    run "rm -rf /tmp/unpacked && dpkg-deb -x ../ostrafel_*_$arch.deb /tmp/unpacked &&
      /usr/bin/qemu-$qemu -L /usr/$triplet /tmp/unpacked/usr/games/ostrafel </dev/null >/tmp/report.txt && cat /tmp/report.txt"
  cp "$root/tmp/report.txt" "$stage_logs/report.txt"
  step report "a whole report" check_report "$stage_logs/report.txt"
}

# build PRESET [OPTION...]: configures the CMake preset PRESET with cmake's
# OPTIONs, and builds it.
build() {
  local preset=$1
  shift
  step configure "cmake --preset $preset${*:+ $*}" run "cmake --preset $preset${*:+ $(printf '%q ' "$@")}"
  step build "cmake --build --preset $preset" run "cmake --build --preset $preset"
}

# build_and_test PRESET [OPTION...]: that, and its test preset.
build_and_test() {
  build "$@"
  step test "ctest --preset $1" run "ctest --preset $1"
}

# cross_suite RELEASE: the cross preset's suite for the architectures of
# the table that hold on the Debian release numbered RELEASE (or unstable,
# which holds every row), but i386, which fresh-R tests; the table answers
# for itself.
cross_suite() {
  local architectures number=$1
  if [ "$number" = unstable ]; then number=""; fi
  architectures=$(cmake -DRELEASE="$number" -DEXCEPT=i386 -P toolchains/query.cmake)
  [ -n "$architectures" ] || {
    echo "toolchains/query.cmake named no architecture for Debian $1"
    return 1
  }
  build_and_test cross -DOSTRAFEL_TEST_ARCHITECTURES="$architectures"
}

# The suite of the build tree DIR, that another stage built.
test_tree() {
  step test "ctest --test-dir $1" run "ctest --test-dir $1 -j 4 --output-on-failure --no-tests=error"
}

# The CMake workflow preset PRESET.
workflow() {
  step workflow "cmake --workflow --preset $1" run "cmake --workflow --preset $1"
}

# What wrap-and-sort would change.
wrap_and_sort() {
  step wrap-and-sort "wrap-and-sort -ast --dry-run: nothing to sort" \
    run "wrap-and-sort -ast --dry-run >../sorted && cat ../sorted && test ! -s ../sorted"
}

# in_language LOCALE FUNCTION ARGUMENT...: runs the stage FUNCTION with the
# ARGUMENTs, every command of its steps in the locale LOCALE (such as
# fr_FR.UTF-8), made with localedef in a folder of the stage's own, once it
# has shown that a tool that the suite checks answers in LOCALE's language
# here: a run in which none does would test nothing of it. Both leave out
# LANGUAGE, whose languages gettext would take before LOCALE's.
in_language() {
  local locale=$1 dir=$CI_WORK/locales/$name
  shift
  step locale "localedef $locale, and a tool that answers in its language" speaks "$locale" "$dir"
  # shellcheck disable=SC2034 # .ci/lib.sh's run and step read them
  speak="unset LANGUAGE && export LOCPATH='$dir' LC_ALL=$locale && " speaking=$locale
  "$@"
}

# Makes LOCALE in folder DIR, and prints what the tools that the suite
# checks say there in its language; fails when none says a word of it.
speaks() {
  local locale=$1 dir=$2 probe said answered=0 excluded
  unset LANGUAGE
  mkdir -p "$dir"
  localedef -i "${locale%%.*}" -f "${locale#*.}" "$dir/$locale"
  for probe in "appstreamcli --version" "apt-get --help" "dpkg-query --help"; do
    # Its first line that differs from what it says in the C locale (diff
    # fails when there is one).
    said=$(diff <(LC_ALL=C $probe 2>&1) <(LOCPATH=$dir LC_ALL=$locale $probe 2>&1) | sed -n '/^> /{s///p;q}') || :
    if [ -n "$said" ]; then
      answered=1
      echo "$probe, in $locale: $said"
    fi
  done
  [ "$answered" = 0 ] || return 0
  echo "no tool that the suite checks answers in $locale here: their translations are missing"
  excluded=$(grep -ls '^path-exclude.*/usr/share/locale' /etc/dpkg/dpkg.cfg /etc/dpkg/dpkg.cfg.d/* || :)
  if [ -n "$excluded" ]; then echo "(dpkg leaves them out of every package it installs, as $excluded says)"; fi
  return 1
}

# bench/startup.sh's measures of the program in BUILD, which fail the
# stage when one is over its target.
benchmark() {
  step startup "bench/startup.sh $1" bench/startup.sh "$1"
  cat "$stage_logs/startup.log"
}

# The sources' format, and shell lint: shellcheck on every shell script,
# checkbashisms on those for /bin/sh.
format() {
  local scripts=() sh_scripts=() file first
  while IFS= read -r -d '' file; do
    IFS= read -r first <"$file" || true
    case $first in
    '#!/bin/sh'*) sh_scripts+=("$file") scripts+=("$file") ;;
    '#!'*sh* | '# shellcheck shell='*) scripts+=("$file") ;;
    esac
  done < <(git ls-files -z)
  step clang-format "clang-format --dry-run --Werror" clang-format --dry-run --Werror src/*.cpp tests/program/*.cpp tests/program/*.h bench/*.cpp
  step shellcheck "shellcheck -S warning on ${#scripts[@]} scripts" shellcheck -S warning -x "${scripts[@]}"
  step checkbashisms "checkbashisms on ${#sh_scripts[@]} /bin/sh scripts" checkbashisms "${sh_scripts[@]}"
}
