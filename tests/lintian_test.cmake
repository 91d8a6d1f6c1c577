# Builds the Debian package from BUILD_DIR and fails on anything lintian says
# of it, at its most pedantic, overrides shown, but the tags named in
# ALLOWED_TAGS (none when empty).
#   cmake -DCPACK=... -DBUILD_DIR=... -DWORK_DIR=... [-DALLOWED_TAGS=...] -P lintian_test.cmake
include("${CMAKE_CURRENT_LIST_DIR}/make_package.cmake")
skip_without(dpkg-dev dpkg-deb dpkg-shlibdeps)
skip_without(file file)
skip_without(lintian lintian)

make_package(DEB lintian)
# As root, lintian warns on standard error that it should not be run so.
run_or_fail(lintian --pedantic -EvI --show-overrides "${PACKAGE}")
set(said "${output}")
foreach(tag IN LISTS ALLOWED_TAGS)
  string(REGEX REPLACE "(^|\n)[A-Z]: ostrafel: ${tag}( [^\n]*)?\n" "\\1" said "${said}")
endforeach()
if(NOT said STREQUAL "")
  message(FATAL_ERROR "lintian on ${PACKAGE}:\n${output}")
endif()
message(STATUS "lintian has nothing to say of ${PACKAGE}")
