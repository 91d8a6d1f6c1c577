#!/bin/sh
# Readies the source folder for dpkg-source, which packs it whole (3.0
# (native)) but for what the patterns of debian/source/options and its own
# leave out. debian/rules clean runs it, in the folder.
#
# It stops where the source package would hold a file that others may not
# read, or a folder that they may not open, that git does not track: a
# person's own, such as a private note or a folder of keys, which the package
# must neither hold nor open. It names each and says how to go on.
#
# Otherwise it gives what the source package holds a package's modes, 644,
# and 755 for folders and programs, as a checkout under any umask has them
# in the project's files (files that git tracks under umask 077 too). Only
# those that differ are changed, so that a tree that has them builds
# whoever owns it; links keep theirs, and nothing that stays out of the
# source package is touched.
set -eu
LC_ALL=C
export LC_ALL
folder=${PWD##*/}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# dpkg-source's patterns: those of debian/source/options; its own where a
# bare tar-ignore, or none at all, asks for them; and the files of a build
# that it always leaves out.
options=debian/source/options
sed -n 's/^tar-ignore *= *//p' "$options" >"$work/patterns"
if grep -qx 'tar-ignore' "$options" || ! [ -s "$work/patterns" ]; then
	perl -MDpkg::Source::Package -le 'print for Dpkg::Source::Package::get_default_tar_ignore_pattern()' \
		>>"$work/patterns"
fi
printf '%s\n' debian/source/local-options debian/source/local-patch-header debian/files debian/files.new \
	>>"$work/patterns"

# What the source package would hold, as dpkg-source's tar lists it from the
# folder above, each as ./PATH.
(cd .. && tar -cf /dev/null --verbose --quoting-style=literal --exclude-from="$work/patterns" -- "$folder") |
	awk -v top="$folder/" 'index($0, top) == 1 { path = substr($0, length(top) + 1); sub("/$", "", path)
		print path == "" ? "." : "./" path }' \
		>"$work/held"

# Of them, those that are the project's: the folder itself, and git's files
# and the folders that hold them, where the folder is a checkout.
: >"$work/tracked"
if [ -e .git ] && command -v git >/dev/null && [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$PWD" ]; then
	git -c core.quotePath=false ls-files >"$work/tracked"
fi
awk 'BEGIN { project["."] = 1 }
	FILENAME == ARGV[1] { path = "./" $0; while (path != ".") { project[path] = 1; sub("/[^/]*$", "", path) } next }
	!($0 in project) { print }' "$work/tracked" "$work/held" >"$work/untracked"

: >"$work/private"
while IFS= read -r path; do
	if [ ! -L "$path" ] && [ -n "$(find "$path" -prune \( -type d ! -perm -005 -o ! -type d ! -perm -004 \) -print)" ]; then
		printf '  %s\n' "${path#./}" >>"$work/private"
	fi
done <"$work/untracked"
if [ -s "$work/private" ]; then
	{
		echo "debian/rules: the source package would hold these, which others may not read, and which are no files that git tracks here:"
		cat "$work/private"
		echo "Move them out of the folder, or, if they belong to the source, make them readable"
		echo "(chmod a+r, and a+rx for a folder) and build again."
	} >&2
	exit 1
fi

tr '\n' '\0' <"$work/held" | xargs -0 -r sh -c \
	'find "$@" -prune ! -type l \( -perm /022 -o ! -perm -444 -o -perm -100 ! -perm -111 \) -exec chmod u+rw,go=u,go-w {} +' sh
