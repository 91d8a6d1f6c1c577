# Builds the Debian package from BUILD_DIR, checks what it holds against
# Debian Policy's layout, unpacks it and runs the program from it.
#   cmake -DCPACK=... -DBUILD_DIR=... -DWORK_DIR=... -DVERSION=... -DRATE=... -DCOUNT=...
#         -P package_test.cmake
include("${CMAKE_CURRENT_LIST_DIR}/make_package.cmake")
skip_without(dpkg-dev dpkg-deb dpkg dpkg-shlibdeps)
# cpack asks file(1) which files are programs, for dpkg-shlibdeps.
skip_without(file file)

make_package(DEB layout)
get_filename_component(file_name "${PACKAGE}" NAME)
string(REPLACE "." "\\." version_pattern "${VERSION}")
if(NOT file_name MATCHES "^ostrafel_${version_pattern}_[a-z0-9]+\\.deb$")
  message(FATAL_ERROR "the package file is named '${file_name}', not ostrafel_${VERSION}_ARCH.deb")
endif()

run_or_fail(dpkg-deb --show "--showformat=\${Package}|\${Version}|\${Section}|\${Depends}|\${Maintainer}|\${Description}"
            "${PACKAGE}")
if(NOT output MATCHES "^ostrafel\\|${version_pattern}\\|games\\|(.*libc6.*)\\|[^|]+<.+@.+>\\|[^\n]+\n [^\n]+")
  message(FATAL_ERROR "the package's control fields are '${output}'")
endif()

# A game in /usr/games; the licence as Debian's copyright file; a native
# package's changelog.
set(doc ./usr/share/doc/ostrafel)
run_or_fail(dpkg-deb --contents "${PACKAGE}")
foreach(path ./usr/games/ostrafel ./usr/share/man/man6/ostrafel.6.gz
             ${doc}/README.md ${doc}/copyright ${doc}/changelog.gz)
  string(FIND "${output}" " ${path}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the package holds no ${path}:\n${output}")
  endif()
endforeach()
foreach(path ./usr/bin/ ${doc}/LICENSE)
  string(FIND "${output}" " ${path}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the package holds ${path}:\n${output}")
  endif()
endforeach()

set(root "${WORK_DIR}/root")
file(REMOVE_RECURSE "${root}")
run_or_fail(dpkg -x "${PACKAGE}" "${root}")
file(READ "${root}/usr/share/doc/ostrafel/copyright" copyright)
if(NOT copyright MATCHES "^Format: https://www\\.debian\\.org/doc/packaging-manuals/copyright-format/1\\.0/\n"
   OR NOT copyright MATCHES "\nFiles: \\*\nCopyright: [^\n]+\nLicense: Expat\n Permission is hereby granted"
   OR NOT copyright MATCHES "\n \\.\n THE SOFTWARE IS PROVIDED")
  message(FATAL_ERROR "the copyright file is not Debian's form of the Expat licence:\n${copyright}")
endif()
run_or_fail(gzip -dc "${root}/usr/share/doc/ostrafel/changelog.gz")
if(NOT output MATCHES "^ostrafel \\(${version_pattern}\\) ")
  message(FATAL_ERROR "the changelog's latest entry is not for ${VERSION}:\n${output}")
endif()

set(PROGRAM "${root}/usr/games/ostrafel")
set(EMULATOR "")
set(LINE_END LF)
include("${CMAKE_CURRENT_LIST_DIR}/check_report.cmake")
