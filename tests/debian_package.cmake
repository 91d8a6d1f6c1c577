# Makes Debian's package of the source in SOURCE_DIR as a packager does, with
# dpkg-buildpackage, from a copy of the source in a folder below WORK_DIR,
# and checks it. STEP says which part this run does:
#   build         makes the package in WORK_DIR/first; the other steps use it
#   contents      its layout and control fields, and the program run from it
#   lintian       lintian, at its most pedantic, says nothing of the .changes
#   reproducible  a build in another folder, of files checked out at another
#                 time, under another umask, time zone, locale and number of
#                 jobs, makes the same .deb
#   cmake -DSTEP=... -DSOURCE_DIR=... -DWORK_DIR=... [-DVERSION=... -DRATE=... -DCOUNT=...]
#         -P debian_package.cmake
cmake_minimum_required(VERSION 3.20)

# Ends the check as skipped (the tests' SKIP_REGULAR_EXPRESSION) unless TOOL
# is on the PATH.
macro(skip_without package tool)
  find_program(found_${tool} ${tool})
  if(NOT found_${tool})
    message(STATUS "SKIPPED: ${tool} is missing (Debian: ${package})")
    return()
  endif()
endmacro()

# Runs a command in the C locale, so that what it says reads the same in any
# language; stops the check, with all it printed, when it fails, and
# otherwise sets OUTPUT to what it wrote on standard output.
function(run_or_fail)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C ${ARGV}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGV} failed (${status}):\n${out}\n${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

# Builds the package from a copy of the source in WORK_DIR/NAME, as the shell
# commands in SETUP leave the environment, and sets PACKAGE to the .deb and
# CHANGES to the .changes it made. The suite is the source's own test run,
# not the package's (nocheck).
function(build_package name setup)
  set(folder "${WORK_DIR}/${name}")
  file(REMOVE_RECURSE "${folder}")
  # What a clean checkout holds: no build trees, nor what an earlier package
  # build left in debian/.
  file(COPY "${SOURCE_DIR}/" DESTINATION "${folder}/ostrafel"
       PATTERN ".git" EXCLUDE PATTERN "build" EXCLUDE PATTERN "build-*" EXCLUDE PATTERN "obj-*" EXCLUDE
       PATTERN "debian/ostrafel" EXCLUDE PATTERN "debian/.debhelper" EXCLUDE PATTERN "debian/files" EXCLUDE
       PATTERN "*.substvars" EXCLUDE PATTERN "debhelper-build-stamp" EXCLUDE)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env --unset=SOURCE_DATE_EPOCH --unset=MAKEFLAGS --unset=MFLAGS
            "DEB_BUILD_PROFILES=nocheck" sh -c "${setup} && dpkg-buildpackage -us -uc"
    WORKING_DIRECTORY "${folder}/ostrafel"
    OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-buildpackage in ${folder}/ostrafel failed (${status}):\n${log}")
  endif()
  file(GLOB deb "${folder}/ostrafel_*.deb")
  file(GLOB changes "${folder}/ostrafel_*.changes")
  list(LENGTH deb debs)
  if(NOT debs EQUAL 1 OR NOT changes)
    message(FATAL_ERROR "not one .deb and a .changes in ${folder}: ${deb} ${changes}")
  endif()
  set(PACKAGE "${deb}" PARENT_SCOPE)
  set(CHANGES "${changes}" PARENT_SCOPE)
endfunction()

# The first build's package, made by the build step.
function(first_package)
  file(GLOB deb "${WORK_DIR}/first/ostrafel_*.deb")
  file(GLOB changes "${WORK_DIR}/first/ostrafel_*.changes")
  if(NOT deb)
    message(FATAL_ERROR "no package in ${WORK_DIR}/first: the build step failed")
  endif()
  set(PACKAGE "${deb}" PARENT_SCOPE)
  set(CHANGES "${changes}" PARENT_SCOPE)
endfunction()

skip_without(dpkg-dev dpkg-buildpackage)
skip_without(debhelper dh)

if(STEP STREQUAL "build")
  build_package(first "umask 022 && export LC_ALL=C TZ=UTC DEB_BUILD_OPTIONS='nocheck parallel=2'")
  message(STATUS "made ${PACKAGE}")

elseif(STEP STREQUAL "contents")
  first_package()
  get_filename_component(file_name "${PACKAGE}" NAME)
  string(REPLACE "." "\\." version_pattern "${VERSION}")
  if(NOT file_name MATCHES "^ostrafel_${version_pattern}_[a-z0-9]+\\.deb$")
    message(FATAL_ERROR "the package file is named '${file_name}', not ostrafel_${VERSION}_ARCH.deb")
  endif()
  run_or_fail(dpkg-deb --show "--showformat=\${Package}|\${Version}|\${Section}|\${Depends}|\${Description}"
              "${PACKAGE}")
  if(NOT output MATCHES "^ostrafel\\|${version_pattern}\\|games\\|(libc6[^|]*)\\|[^\n]+\n [^\n]+")
    message(FATAL_ERROR "the package's control fields are '${output}'")
  endif()

  # A game in /usr/games, its page in section 6; the licence as Debian's
  # copyright file, and a native package's changelog.
  set(doc ./usr/share/doc/ostrafel)
  run_or_fail(dpkg-deb --contents "${PACKAGE}")
  # debhelper compresses a long README, so it may bear .gz.
  foreach(path ./usr/games/ostrafel ./usr/share/man/man6/ostrafel\\.6\\.gz
               "${doc}/README\\.md(\\.gz)?" ${doc}/copyright ${doc}/changelog\\.gz)
    if(NOT output MATCHES " ${path}\n")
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
  run_or_fail(dpkg-deb -x "${PACKAGE}" "${root}")
  set(PROGRAM "${root}/usr/games/ostrafel")
  include("${CMAKE_CURRENT_LIST_DIR}/check_report.cmake")

elseif(STEP STREQUAL "lintian")
  skip_without(lintian lintian)
  first_package()
  # As root, lintian warns on standard error that it should not be run so.
  run_or_fail(lintian --pedantic -EvI --show-overrides "${CHANGES}")
  if(NOT output STREQUAL "")
    message(FATAL_ERROR "lintian on ${CHANGES}:\n${output}")
  endif()
  message(STATUS "lintian has nothing to say of ${CHANGES}")

elseif(STEP STREQUAL "reproducible")
  first_package()
  set(first "${PACKAGE}")
  build_package(second [[umask 002 && find . -exec touch -h -d '2031-02-03 04:05:06' {} + &&
    export LC_ALL=C.UTF-8 TZ=XST-14 DEB_BUILD_OPTIONS='nocheck parallel=1']])
  file(SHA256 "${first}" first_sum)
  file(SHA256 "${PACKAGE}" second_sum)
  if(NOT first_sum STREQUAL second_sum)
    message(FATAL_ERROR "two builds of one source differ: ${first} and ${PACKAGE}")
  endif()
  message(STATUS "two builds, one package: ${first}")

else()
  message(FATAL_ERROR "STEP is '${STEP}': it must be build, contents, lintian or reproducible")
endif()
