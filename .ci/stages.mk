# CI's stages, one row each, that GNU make runs side by side as their needs
# allow (bash .ci/run starts it; bash .ci/run --list prints the rows):
#
#   $(call stage,NAME,NEEDS,ABOUT) ; $(ci) WHERE FUNCTION ARGUMENT...
#
# NAME is of a-z, 0-9 and -. A NAME with a % is a row of one stage for each
# release of RELEASES, the release standing for % in NAME, NEEDS and ABOUT,
# and for $* in the rest. ABOUT says in a line what the stage tests that no
# other row does. WHERE is one of
#   machine      this machine, in this tree
#   fresh:BASE   a new copy of the minimal root BASE (RELEASE, or
#                RELEASE-i386), with no package lists, as a new machine has
#   emulated:R-A a new root of release R for Debian architecture A, made by
#                mmdebstrap --variant=buildd, whose programs the kernel
#                starts with the stage qemu-user's qemu (.ci/emulated)
#   tools:R      R's tools: this machine, when it runs release R, or else R's
#                root of tools-R, shared by the stages that change nothing
#                in it, each in a tree of its own
# and FUNCTION is a stage of .ci/stages.sh, which it runs with the
# ARGUMENTs, as steps that each log to a file of their own in build-ci/NAME/.

# --- How the rows read: each row's rule, its name checked.

# This machine's release, for make alone (bash .ci/run sets it, with
# CI_MIRROR and the rest).
CI_RELEASE ?= $(shell . /etc/os-release && echo "$$VERSION_CODENAME")

# $(call stage,NAME,NEEDS,ABOUT): a row's rule, up to its command, for its
# stage or its stage of each release, which it adds to the table's.
stage = $(if $(findstring %,$1),$(foreach r,$(RELEASES),$(call add,$(subst %,$r,$1),$(subst %,$r,$(about)))): $1,$(call add,$1,$(about))): $2
# ABOUT, with the commas that split it into more arguments.
about = $3$(if $4,$(comma)$4)$(if $5,$(comma)$5)$(if $6,$(comma)$6)$(if $7,$(error stage $1: more than three commas in what it says))
comma := ,
# Adds stage $(1), which says $(2), to the table, or stops make naming it.
add = $(strip \
  $(if $(call without,$1,$(name-chars)),$(error stage '$1': a stage's name is of a-z$(comma) 0-9 and -)) \
  $(if $(filter-out 1,$(words $1)),$(error stage '$1': a stage's name is one word)) \
  $(if $(filter $1,$(stages) all every),$(error stage '$1': the table has that name already)) \
  $(eval stages += $1)$(eval about.$1 := $2)$(eval .PHONY: $1)$1)
name-chars := a b c d e f g h i j k l m n o p q r s t u v w x y z 0 1 2 3 4 5 6 7 8 9 -
# $(1) without the characters of the list $(2).
without = $(if $2,$(call without,$(subst $(firstword $2),,$1),$(wordlist 2,$(words $2),$2)),$1)

# A row's command: .ci/lib.sh runs the stage; with CI_LIST=1 (bash .ci/run
# --list), it prints the row instead, a field a tab: its name, its needs,
# where it runs and its command, and what it says.
ci = @$(if $(filter $@,$(stages)),,$(error $(if $@,$@ is no stage of the table: write its row with the function stage,$$(ci) stands outside a row's command: is a row wrapped?)))$(if $(CI_LIST),$(list-row),bash .ci/lib.sh $@)
list-row = row() { printf 'stage\t%s\t%s\t%s\t%s\n' $@ '$(strip $^)' "$$*" '$(subst ','\'',$(about.$@))'; }; row

# --- The rows

RELEASES := bookworm trixie sid
# The stages that run only when named (bash .ci/run STAGE), not in all.
on-demand := native-arm64-sid native-armhf-trixie

# The minimal roots, made once with debootstrap, and each release's root
# with what its tools stages need: sh setup.sh cross and CI's own checks'.
$(call stage,root-%,,the minimal root of %) ; $(ci) machine debootstrap_root $*
$(call stage,root-%-i386,,the minimal root of % for i386) ; $(ci) machine debootstrap_root $*-i386
$(call stage,tools-%,root-%,%'s tools for the stages that share them) ; $(ci) tools:$* install_tools $(tools-packages) $(tools-packages-$*)
tools-packages = clang clang-tidy cppcheck
tools-packages-sid = devscripts python3-debian

# A new user's machine: the README's two commands (setup.sh from nothing;
# the one run of the suite with R's g++ for amd64, with Debian's flags in its
# package build, and with R's i686 g++ for i386), then the package as the
# README builds it (its suite ran in the suite's package build), the
# autopkgtest (the suite against the installed program, as a user) and the
# package's clean.
$(call stage,fresh-%,root-%,a new user's machine of %: the README's commands, the package, its autopkgtest and clean) ; $(ci) fresh:$* fresh

$(call stage,piuparts-%,root-% fresh-%,the package installed and purged on %) ; $(ci) machine piuparts_stage $*
$(call stage,upgrade,root-bookworm fresh-bookworm fresh-trixie,bookworm's package upgraded with the system to trixie, then to trixie's) ; $(ci) machine upgrade

# As Debian's builders do, as a user in a minimal root: its build
# dependencies, and its suite with R's own i386 g++ and Debian's flags.
$(call stage,i386-%,root-%-i386,the package built natively for i386 on %) ; $(ci) fresh:$*-i386 native_package

# As Debian's builders of each architecture do, as a user in a buildd
# root whose every program Debian 13's qemu-user runs: the architecture's
# own compiler, cmake and C library. Big-endian s390x in every run, the
# others on demand (bash .ci/run native-A-R).
$(call stage,qemu-user,,Debian 13's qemu-user, unpacked from its package, for the native builds under emulation) ; $(ci) machine unpack_qemu_user
$(call stage,native-s390x-sid,qemu-user,the package built natively for s390x on sid under qemu-user) ; $(ci) emulated:sid-s390x native_package
$(call stage,native-arm64-sid,qemu-user,the package built natively for arm64 on sid under qemu-user) ; $(ci) emulated:sid-arm64 native_package
$(call stage,native-armhf-trixie,qemu-user,the package built natively for armhf on trixie under qemu-user) ; $(ci) emulated:trixie-armhf native_package

# As Debian's cross builders do.
$(call stage,cross-sid,root-sid,the package cross-built for arm64, its lintian, and its program's report under qemu) ; $(ci) fresh:sid cross_package arm64

# Builds, no suite.
$(call stage,lint-%,tools-%,%'s clang-tidy and cppcheck) ; $(ci) tools:$* build lint $(host-only)

# The architectures that fresh-R does not test (i386), with R's cross
# compilers and qemu-user.
$(call stage,architectures-%,tools-%,the suite for every other architecture of the table that holds on %) ; $(ci) tools:$* cross_suite $(number-$*)
# A release's number (none: testing and unstable).
number-bookworm = 12
number-trixie = 13

$(call stage,wrap-and-sort-sid,tools-sid,debian/control and the rest sorted as unstable's wrap-and-sort sorts them) ; $(ci) tools:sid wrap_and_sort

# As Salsa CI builds it; .ci/reprotest says what it leaves out.
$(call stage,reprotest-sid,root-sid,the package built twice by reprotest, under what it varies) ; $(ci) fresh:sid reprotest_stage

# With this machine's compilers, for amd64 alone (fresh-R runs the suite
# for i386, in the C locale).
$(call stage,gcc,,g++ with warnings as errors, built and tested in French) ; $(ci) machine in_language fr_FR.UTF-8 build_and_test gcc $(host-only)
$(call stage,bench,gcc,the start-up benchmark on gcc's build, judged against its targets) ; $(ci) machine benchmark build-gcc
$(call stage,clang,lint-$(CI_RELEASE),the suite on lint's clang++ build, in German) ; $(ci) machine in_language de_DE.UTF-8 test_tree build-lint
$(call stage,sanitize,,the suite under g++'s sanitizers) ; $(ci) machine build_and_test sanitize $(host-only)
$(call stage,windows,,MinGW-w64's build, its checks under Wine) ; $(ci) machine workflow windows
$(call stage,format,,the sources' format, and shell lint) ; $(ci) machine format

# A preset's option for a tree without the i386 tree that it has on amd64.
host-only = -DOSTRAFEL_TEST_ARCHITECTURES=

# all: the stages that CI runs; every: all and those on demand, once make
# has read every row. With CI_LIST=1, each prints its own.
.SECONDEXPANSION:
all every: ; $(if $(CI_LIST),@printf '%s\t%s\n' $@ '$^')
all: $$(filter-out $$(on-demand),$$(stages))
every: $$(stages)
.PHONY: all every
.DEFAULT_GOAL := all
