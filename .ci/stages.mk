# CI's stages, one row each, that GNU make runs side by side as their needs
# allow (bash .ci/run starts it):
#
#   NAME: NEEDS ; $(ci) WHERE 'COMMAND'
#
# WHERE is one of
#   machine      this machine, in this tree
#   fresh:BASE   a new copy of the minimal root BASE (RELEASE, or
#                RELEASE-i386), with no package lists, as a new machine has
#   emulated:R-A a new root of release R for Debian architecture A, made by
#                mmdebstrap --variant=buildd, whose programs the kernel
#                starts with the stage qemu-user's qemu (.ci/emulated)
#   tools:R      R's tools: this machine, when it runs release R, or else R's
#                root of tools-R, shared by the stages that change nothing
#                in it, each in a tree of its own
# and COMMAND is a shell command run there, or a stage of .ci/stages.sh,
# whose steps each log to a file of their own in build-ci/NAME/. The comment
# above a row says what it tests that no other row does.

ci = @bash .ci/lib.sh $@

# The minimal roots, made once with debootstrap, and each release's root
# with what its tools stages need: sh setup.sh cross and CI's own checks'.
root-%:                                       ; $(ci) machine 'debootstrap_root $*'
tools-%: root-%                               ; $(ci) tools:$* 'install_tools $(tools-packages) $(tools-packages-$*)'
tools-packages = clang clang-tidy cppcheck
tools-packages-sid = devscripts python3-debian

# A new user's machine of each release, in the README's order: its two
# commands (setup.sh from nothing; the one run of the suite with R's g++
# for amd64, with Debian's flags in its package build, and with R's i686
# g++ for i386), then the package as the README builds it (its suite ran
# in the suite's package build), the autopkgtest (the suite against the
# installed program, as a user) and the package's clean.
fresh-bookworm: root-bookworm                 ; $(ci) fresh:bookworm 'fresh'
fresh-trixie: root-trixie                     ; $(ci) fresh:trixie 'fresh'
fresh-sid: root-sid                           ; $(ci) fresh:sid 'fresh'

# The package installed and purged on its release, and bookworm's upgraded
# with the system to trixie, then to trixie's.
piuparts-bookworm: root-bookworm fresh-bookworm ; $(ci) machine 'piuparts_stage bookworm'
piuparts-trixie: root-trixie fresh-trixie     ; $(ci) machine 'piuparts_stage trixie'
piuparts-sid: root-sid fresh-sid              ; $(ci) machine 'piuparts_stage sid'
upgrade: root-bookworm fresh-bookworm fresh-trixie ; $(ci) machine 'upgrade'

# The package built natively for i386 as Debian's builders do, as a user
# in a minimal root: its build dependencies, and its suite with R's own
# i386 g++ and Debian's flags.
i386-bookworm: root-bookworm-i386             ; $(ci) fresh:bookworm-i386 'native_package'
i386-trixie: root-trixie-i386                 ; $(ci) fresh:trixie-i386 'native_package'
i386-sid: root-sid-i386                       ; $(ci) fresh:sid-i386 'native_package'

# The package built natively for other architectures as Debian's builders
# do, as a user in a buildd root, but with each program of the root run by
# Debian 13's qemu-user: big-endian s390x in every run, and on demand (bash
# .ci/run native-A-R) the others. Its suite runs with the architecture's own
# compiler, cmake and C library.
qemu-user:                                    ; $(ci) machine 'unpack_qemu_user'
native-s390x-sid: qemu-user                   ; $(ci) emulated:sid-s390x 'native_package'
native-arm64-sid: qemu-user                   ; $(ci) emulated:sid-arm64 'native_package'
native-armhf-trixie: qemu-user                ; $(ci) emulated:trixie-armhf 'native_package'
on-demand = native-arm64-sid native-armhf-trixie

# The package cross-built for arm64 as Debian's cross builders do, its
# lintian, and its program's report under qemu.
cross-sid: root-sid                           ; $(ci) fresh:sid 'cross_package arm64'

# Each release's clang-tidy and cppcheck (a build, no suite).
lint-bookworm: tools-bookworm                 ; $(ci) tools:bookworm '$(host-only) lint && cmake --build --preset lint'
lint-trixie: tools-trixie                     ; $(ci) tools:trixie '$(host-only) lint && cmake --build --preset lint'
lint-sid: tools-sid                           ; $(ci) tools:sid '$(host-only) lint && cmake --build --preset lint'

# The suite against the builds for every architecture of the table but
# i386 (fresh-R's), with each release's cross compilers and qemu-user.
architectures-bookworm: tools-bookworm        ; $(ci) tools:bookworm '$(call foreign,12) && cmake --build --preset cross && ctest --preset cross'
architectures-trixie: tools-trixie            ; $(ci) tools:trixie '$(call foreign,13) && cmake --build --preset cross && ctest --preset cross'
architectures-sid: tools-sid                  ; $(ci) tools:sid '$(call foreign,) && cmake --build --preset cross && ctest --preset cross'

# debian/control and the rest sorted as unstable's wrap-and-sort sorts them.
wrap-and-sort-sid: tools-sid                  ; $(ci) tools:sid 'wrap-and-sort -ast --dry-run >../sorted && cat ../sorted && test ! -s ../sorted'

# The package built twice by reprotest, under what it varies (.ci/reprotest
# says what it leaves out), as Salsa CI builds it.
reprotest-sid: root-sid                       ; $(ci) fresh:sid 'reprotest_stage'

# With this machine's compilers, for amd64 alone (fresh-R runs the suite
# for i386): g++ with warnings as errors and the suite in French (fresh-R
# runs it in the C locale), and on that build the start-up benchmark,
# printed but judged by nothing; the suite on lint's clang++ build; g++'s
# sanitizers; MinGW-w64's build under Wine; and the sources' format and
# shell lint.
gcc:                                          ; $(ci) machine '$(host-only) gcc && cmake --build --preset gcc && $(french) ctest --preset gcc'
bench: gcc                                    ; $(ci) machine 'benchmark build-gcc'
clang: lint-$(CI_RELEASE)                     ; $(ci) machine 'ctest --test-dir build-lint -j 4 --output-on-failure --no-tests=error'
sanitize:                                     ; $(ci) machine '$(host-only) sanitize && cmake --build --preset sanitize && ctest --preset sanitize'
windows:                                      ; $(ci) machine 'cmake --workflow --preset windows'
format:                                       ; $(ci) machine 'format'

# A preset configured without the i386 tree that it has on amd64.
host-only = cmake -DOSTRAFEL_TEST_ARCHITECTURES= --preset
# The cross preset for the architectures of the table that hold on the
# Debian release numbered $(1) (none: testing and unstable, which hold
# every row), but i386, which fresh-R tests.
foreign = cmake --preset cross -DOSTRAFEL_TEST_ARCHITECTURES="$(shell awk '!/^[[:space:]]*(\#|$$)/ && $$1 != "i386" && ("$(1)" == "" || $$5 <= $(1)+0) { printf "%s%s", sep, $$1; sep = ";" }' toolchains/architectures.txt)"
french = localedef -i fr_FR -f UTF-8 build-gcc/fr_FR.UTF-8 && LOCPATH=build-gcc LC_ALL=fr_FR.UTF-8

# Every row's stage; all runs those not on demand.
stages := $(shell sed -n 's/^\([a-z0-9-]*\):.*; *$$(ci) .*/\1/p' $(firstword $(MAKEFILE_LIST)))
all: $(filter-out $(on-demand),$(stages))
.PHONY: all $(stages)
.DEFAULT_GOAL := all
