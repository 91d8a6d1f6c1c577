# Makes Debian's package of the source in SOURCE_DIR as a packager does, with
# dpkg-buildpackage, from a copy of the source in a folder below WORK_DIR,
# and checks it. STEP says which part this run does:
#   build         makes the package twice, side by side, without its tests
#                 (nocheck: they are this suite, which runs already): in
#                 WORK_DIR/first with parallel jobs, as dpkg-buildpackage
#                 builds by default, and in WORK_DIR/second from files
#                 checked out at another time (the second after the
#                 release's, which must not show, and not a later one, which
#                 ninja takes for a clock gone wrong), under another umask,
#                 time zone, locale and number of jobs; the other steps use
#                 them
#   contents      its layout and control fields, and the program run from it
#   lintian       this machine's lintian passes the .changes by the rule of
#                 lintian.cmake
#   hardening-check  this machine's hardening-check passes its program
#   blhc          blhc finds every flag of Debian's in the first build's log
#   reproducible  the two builds made the same .deb
#   cmake -DSTEP=... -DSOURCE_DIR=... -DWORK_DIR=... [-DBUILD_DIR=...] [-DVERSION=...]
#         -P debian_package.cmake
cmake_minimum_required(VERSION 3.20)

include("${CMAKE_CURRENT_LIST_DIR}/../skip_without.cmake")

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

# Builds the package twice, side by side, each from a copy of the source in
# a folder of its own: WORK_DIR/first as the shell commands in FIRST leave the
# environment, WORK_DIR/second as those in SECOND do. Both start from the
# environment of Debian's builders, who build with the release's own compiler
# and flags: this one's CC, CXX and flags are the source's own test run's.
function(build_packages first second)
  # What a clean checkout holds: no build trees, whatever their names (the
  # tree that runs this, BUILD_DIR, and any folder with a CMake cache), nor
  # what an earlier package build left in debian/. A glob reads brackets,
  # stars and question marks in the path as patterns, and a regular
  # expression more, so those stand for themselves.
  string(REGEX REPLACE "([][*?])" "[\\1]" source_pattern "${SOURCE_DIR}")
  file(GLOB_RECURSE caches "${source_pattern}/*/CMakeCache.txt")
  set(trees ${BUILD_DIR})
  foreach(cache IN LISTS caches)
    get_filename_component(tree "${cache}" DIRECTORY)
    list(APPEND trees "${tree}")
  endforeach()
  set(excluded "")
  foreach(tree IN LISTS trees)
    string(REGEX REPLACE "([][^$.*+?|()\\])" "\\\\\\1" tree_expression "${tree}")
    list(APPEND excluded REGEX "^${tree_expression}$" EXCLUDE)
  endforeach()
  foreach(name first second)
    file(REMOVE_RECURSE "${WORK_DIR}/${name}")
    file(COPY "${SOURCE_DIR}/" DESTINATION "${WORK_DIR}/${name}/ostrafel" ${excluded} PATTERN ".git" EXCLUDE
         PATTERN "debian/ostrafel" EXCLUDE PATTERN "debian/.debhelper" EXCLUDE PATTERN "debian/files" EXCLUDE
         PATTERN "*.substvars" EXCLUDE PATTERN "debhelper-build-stamp" EXCLUDE)
    # With the modes of a checkout under umask 022, whatever this one's
    # umask was: the copy is no checkout, so debian/rules clean would take a
    # file that others may not read for a person's own and stop.
    execute_process(COMMAND chmod -R u+rw,go=u,go-w "${WORK_DIR}/${name}/ostrafel" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "chmod failed (${status}) on ${WORK_DIR}/${name}/ostrafel")
    endif()
  endforeach()
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env --unset=SOURCE_DATE_EPOCH --unset=MAKEFLAGS --unset=MFLAGS
            --unset=DEB_BUILD_PROFILES --unset=CC --unset=CXX --unset=CFLAGS --unset=CXXFLAGS --unset=CPPFLAGS
            --unset=LDFLAGS sh -c [[
      build() { (cd "$1/ostrafel" && eval "$2" && dpkg-buildpackage -us -uc) >"$1/build.log" 2>&1; }
      build "$0" "$1" & first=$!
      build "$2" "$3" || exit 1
      wait "$first"]] "${WORK_DIR}/first" "${first}" "${WORK_DIR}/second" "${second}"
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    foreach(name first second)
      file(READ "${WORK_DIR}/${name}/build.log" log)
      message("dpkg-buildpackage in ${WORK_DIR}/${name}/ostrafel:\n${log}")
    endforeach()
    message(FATAL_ERROR "a build of the package failed")
  endif()
endfunction()

# Sets PACKAGE to the .deb and CHANGES to the .changes that the build step
# made in WORK_DIR/NAME.
function(built_package name)
  string(REGEX REPLACE "([][*?])" "[\\1]" made_in "${WORK_DIR}/${name}")
  file(GLOB deb "${made_in}/ostrafel_*.deb")
  file(GLOB changes "${made_in}/ostrafel_*.changes")
  list(LENGTH deb debs)
  if(NOT debs EQUAL 1 OR NOT changes)
    message(FATAL_ERROR "not one .deb and a .changes in ${WORK_DIR}/${name}: the build step failed")
  endif()
  set(PACKAGE "${deb}" PARENT_SCOPE)
  set(CHANGES "${changes}" PARENT_SCOPE)
endfunction()

skip_without(dpkg-dev dpkg-buildpackage)
skip_without(debhelper dh)
# The package builds with ninja (debian/rules), which the suite does not need.
skip_without(ninja-build ninja)
# CMake's Ninja generator gives a tree in a folder whose path holds a dollar
# sign no install target in some versions (3.25 of Debian 12; not 3.31), so
# that debhelper cannot install the package's files. Where the path holds
# one, the generator of the cmake that debhelper runs is tried first, in a
# folder of this step's own.
if(WORK_DIR MATCHES "[$]")
  set(probe "${WORK_DIR}/ninja-install-${STEP}")
  file(REMOVE_RECURSE "${probe}")
  file(WRITE "${probe}/CMakeLists.txt"
    "cmake_minimum_required(VERSION 3.20)\nproject(probe NONE)\ninstall(FILES CMakeLists.txt DESTINATION .)\n")
  execute_process(COMMAND cmake -G Ninja -S "${probe}" -B "${probe}/build" OUTPUT_QUIET ERROR_QUIET)
  execute_process(COMMAND ninja -C "${probe}/build" -t targets all OUTPUT_VARIABLE targets ERROR_QUIET)
  file(REMOVE_RECURSE "${probe}")
  if(NOT targets MATCHES "(^|\n)install:")
    message(STATUS "SKIPPED: CMake's Ninja generator, which the package's build runs, makes no install target "
      "in a folder whose path holds '$', as ${WORK_DIR} does: build in another folder to check the package")
    return()
  endif()
endif()

if(STEP STREQUAL "build")
  build_packages("umask 022 && export LC_ALL=C TZ=UTC DEB_BUILD_OPTIONS='nocheck parallel=2'"
    [[umask 002 && find . -exec touch -h -d "@$(($(dpkg-parsechangelog -STimestamp) + 1))" {} + &&
      export LC_ALL=C.UTF-8 TZ=XST-14 DEB_BUILD_OPTIONS='nocheck parallel=1' DEB_BUILD_PROFILES=nocheck]])
  built_package(first)
  built_package(second)
  message(STATUS "made ${PACKAGE} twice")

elseif(STEP STREQUAL "contents")
  built_package(first)
  # The package's version is its changelog's (a binNMU's adds to the
  # project's); the file's name leaves out an epoch.
  run_or_fail(dpkg-parsechangelog -l "${WORK_DIR}/first/ostrafel/debian/changelog" -SVersion)
  string(STRIP "${output}" package_version)
  string(REGEX REPLACE "^[0-9]+:" "" file_version "${package_version}")
  get_filename_component(file_name "${PACKAGE}" NAME)
  string(REGEX REPLACE "([][^$.*+?|()\\])" "\\\\\\1" file_version_pattern "${file_version}")
  string(REGEX REPLACE "([][^$.*+?|()\\])" "\\\\\\1" version_pattern "${package_version}")
  if(NOT file_name MATCHES "^ostrafel_${file_version_pattern}_[a-z0-9]+\\.deb$")
    message(FATAL_ERROR "the package file is named '${file_name}', not ostrafel_${file_version}_ARCH.deb")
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
  # The players' README, which debhelper compresses once it is long, so
  # that it may bear .gz; not the builders' README.md.
  foreach(path ./usr/games/ostrafel ./usr/share/man/man6/ostrafel\\.6\\.gz
               "${doc}/README(\\.gz)?" ${doc}/copyright ${doc}/changelog\\.gz)
    if(NOT output MATCHES " ${path}\n")
      message(FATAL_ERROR "the package holds no ${path}:\n${output}")
    endif()
  endforeach()
  foreach(path ./usr/bin/ ${doc}/LICENSE ${doc}/README.md)
    string(FIND "${output}" " ${path}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "the package holds ${path}:\n${output}")
    endif()
  endforeach()

  set(root "${WORK_DIR}/root")
  file(REMOVE_RECURSE "${root}")
  run_or_fail(dpkg-deb -x "${PACKAGE}" "${root}")
  set(PROGRAM "${root}/usr/games/ostrafel")
  include("${CMAKE_CURRENT_LIST_DIR}/../check_report.cmake")

elseif(STEP STREQUAL "lintian")
  built_package(first)
  include("${CMAKE_CURRENT_LIST_DIR}/lintian.cmake")

elseif(STEP STREQUAL "hardening-check")
  skip_without(devscripts hardening-check)
  built_package(first)
  set(root "${WORK_DIR}/hardening-check")
  file(REMOVE_RECURSE "${root}")
  run_or_fail(dpkg-deb -x "${PACKAGE}" "${root}")
  # Two checks look for a marking that the linker gives a program only when
  # every object in it has it, and the C library's start files (Scrt1.o,
  # crti.o) have none, on Debian 12, 13 and unstable alike, so they are
  # turned off where this hardening-check has them:
  # --nocfprotection: x86's IBT and SHSTK, that -fcf-protection asks for.
  # --nobranchprotection: arm64's BTI and PAC (hardening-check 2.25 and later
  #   look for them on every architecture).
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C hardening-check --help
    OUTPUT_VARIABLE offered ERROR_VARIABLE offered)
  set(options "")
  foreach(option --nocfprotection --nobranchprotection)
    string(FIND "${offered}" "${option}" at)
    if(NOT at EQUAL -1)
      list(APPEND options ${option})
    endif()
  endforeach()
  run_or_fail(hardening-check ${options} -- "${root}/usr/games/ostrafel")
  message(STATUS "hardening-check ${options}:\n${output}")

elseif(STEP STREQUAL "blhc")
  skip_without(blhc blhc)
  built_package(first)
  # Every flag but PIE, which Debian's compilers apply unasked (--debian).
  run_or_fail(blhc --all --debian "${WORK_DIR}/first/build.log")
  message(STATUS "blhc --all --debian on ${WORK_DIR}/first/build.log:\n${output}")

elseif(STEP STREQUAL "reproducible")
  built_package(first)
  set(first "${PACKAGE}")
  built_package(second)
  file(SHA256 "${first}" first_sum)
  file(SHA256 "${PACKAGE}" second_sum)
  if(NOT first_sum STREQUAL second_sum)
    message(FATAL_ERROR "two builds of one source differ: ${first} and ${PACKAGE}")
  endif()
  message(STATUS "two builds, one package: ${first}")

else()
  message(FATAL_ERROR "STEP is '${STEP}': it must be build, contents, lintian, hardening-check, blhc or reproducible")
endif()
