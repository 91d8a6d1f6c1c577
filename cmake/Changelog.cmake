# Which entries of Debian's changelog are this release's. A release's
# version is the project's, as the first entry made for it states it, or
# that version with what a later upload of the same source adds after it: a
# Debian revision (-1), a binNMU's +b1, an NMU's +nmu1, a stable update's
# +deb12u1, a backport's ~bpo12+1, Salsa CI's +salsaci+DATE+N; an epoch
# before it too. 0.10 or 0.1.1 are other releases of their own.

# Sets OUT to a regular expression that matches an entry's first line when
# the entry is for a version of the release VERSION.
function(ostrafel_release_heading_pattern out version)
  string(REPLACE "." "\\." version "${version}")
  set(${out} "^ostrafel \\(([0-9]+:)?${version}([-+~][A-Za-z0-9.+~-]*)?\\) " PARENT_SCOPE)
endfunction()
