# shellcheck shell=bash
# shellcheck disable=SC2154 # base, root, tree and stage_logs are .ci/lib.sh's
# The stages of .ci/stages.mk that take more than one command, each a
# series of steps (.ci/lib.sh, which reads this file, runs them). A stage
# hands on its package in CI_WORK/out/RELEASE.

# The README's code blocks, in order: the first builds and runs the
# program, the second passes the tests. Read from the README itself, so that
# the two cannot drift apart.
readme_block() {
  awk -v n="$1" 'prev == "" && /^    / { if (++block == n) { sub(/^    /, ""); print; exit } } { prev = $0 }' README.md
}

# Checks that FILE holds one whole report with the shipped settings.
check_report() {
  cmake -DREPORT_FILE="$1" -DVERSION="$(sed -n '1s/^ostrafel (\([^)]*\)).*/\1/p' debian/changelog)" \
    -P tests/check_report.cmake
}

# Lists the tree's files with their checksums, so that two listings show
# what a build changed.
tree_listing() {
  (cd "$tree" && find . -printf '%y %m %p %l\n' | sort && find . -type f -print0 | sort -z | xargs -0 sha256sum)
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

fresh() {
  local run_command test_command out=$CI_WORK/out/$base arch
  run_command=$(readme_block 1)
  test_command=$(readme_block 2)
  [[ $test_command == *ctest* ]] || { echo "the README's second code block is not its test command: $test_command"; return 1; }
  arch=$(run "dpkg --print-architecture")

  step run "README: $run_command" run "$run_command"
  sed -n '/^Ostrafel /,$p' "$stage_logs/run.log" >"$stage_logs/report.txt"
  step report "a whole report" check_report "$stage_logs/report.txt"
  step test "README: $test_command" run "$test_command"

  tree_listing >"$stage_logs/tree-before.txt"
  # Its suite, with Debian's flags, ran in the README's test command, in
  # the suite's own build of the package.
  step package "apt-get build-dep ./ && dpkg-buildpackage -us -uc" \
    run "apt-get build-dep -y ./ && DEB_BUILD_OPTIONS=nocheck dpkg-buildpackage -us -uc"
  mkdir -p "$out"
  cp "$root"/root/ostrafel_* "$out/"

  # As a user who cannot write to system folders: the test asks for no root.
  chroot "$root" useradd --create-home tester
  step autopkgtest "autopkgtest, as a user" \
    autopkgtest --no-built-binaries --user=tester "$out"/ostrafel_*_"$arch".deb "$tree" -- chroot "$root"
  grep -h '^installed-program ' "$stage_logs/autopkgtest.log" | tail -n 1

  step clean "debian/rules clean" run "debian/rules clean"
  tree_listing >"$stage_logs/tree-after.txt"
  step cleaned "the clean left the tree as the package build found it" \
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
  local arch=$1 triplet
  triplet=$(awk -v arch="$arch" '$1 == arch { print $2 }' toolchains/architectures.txt)
  step add-architecture "dpkg --add-architecture $arch && apt-get update" run "dpkg --add-architecture $arch && apt-get update"
  step install "install crossbuild-essential-$arch, libc6-dev:$arch, lintian and qemu-user" \
    install "crossbuild-essential-$arch libc6-dev:$arch lintian qemu-user"
  step package "apt-get build-dep -a $arch -Pcross,nocheck ./ && dpkg-buildpackage -a $arch -Pcross,nocheck" \
    run "apt-get build-dep -y -a $arch -Pcross,nocheck ./ && DEB_BUILD_OPTIONS=nocheck dpkg-buildpackage -a $arch -Pcross,nocheck -us -uc"
  step lintian "lintian on the $arch .changes" run "cmake -DCHANGES=\"\$(echo /root/ostrafel_*_$arch.changes)\" -P tests/lintian.cmake"
  step qemu "the $arch program's report under qemu" \
    run "rm -rf /tmp/unpacked && dpkg-deb -x ../ostrafel_*_$arch.deb /tmp/unpacked &&
      /usr/bin/qemu-${triplet%%-*} -L /usr/$triplet /tmp/unpacked/usr/games/ostrafel </dev/null >/tmp/report.txt && cat /tmp/report.txt"
  cp "$root/tmp/report.txt" "$stage_logs/report.txt"
  step report "a whole report" check_report "$stage_logs/report.txt"
}

# Prints bench/startup.sh's measures of the program in BUILD.
benchmark() {
  bench/startup.sh "$1" || echo "the benchmark could not run"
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
  step clang-format "clang-format --dry-run --Werror" clang-format --dry-run --Werror src/*.cpp tests/*.cpp tests/*.h bench/*.cpp
  step shellcheck "shellcheck -S warning on ${#scripts[@]} scripts" shellcheck -S warning -x "${scripts[@]}"
  step checkbashisms "checkbashisms on ${#sh_scripts[@]} /bin/sh scripts" checkbashisms "${sh_scripts[@]}"
}
