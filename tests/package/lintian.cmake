# Judges the package that a .changes names with this machine's lintian, at
# its most pedantic, by one rule for every Debian release:
#   - no error and no warning, but those in `allowed` below;
#   - a lintian as new as the package (one that does not say
#     newer-standards-version) says nothing at all but what `allowed` holds;
#     an older one's pedantic and informational tags pass, as the package is
#     made for a later release than that lintian knows.
#   cmake -DCHANGES=path/to/x.changes [-DWORK_DIR=folder] -P lintian.cmake
# lintian's temporary files go in a new folder in WORK_DIR (default: TMPDIR;
# /tmp if that is unset or its path is not ASCII), removed afterwards.
# CI's cross-built package, where no suite runs, is judged by it; the suite's
# own package is judged by Package.lintian (debian_package_test.cpp), whose
# rule and tags are these: a change to one is a change to both.
cmake_minimum_required(VERSION 3.20)

# The tags that pass on any release, as SEVERITY:TAG. The package is for
# unstable, but Debian 12's tools must still build and judge it, and that
# keeps the pedantic ones.
set(allowed
  # lintian's word that it is older than the package's Standards-Version.
  W:newer-standards-version
  # Compat 14 does not build with Debian 12's debhelper, whose highest
  # stable level is 13.
  P:package-uses-old-debhelper-compat-version
  # Without the field, Debian 12's lintian warns recommended-field.
  P:redundant-priority-optional-field
  # Without the field, Debian 12's dpkg builds the package as root, through
  # a fakeroot that no build dependency brings.
  P:redundant-rules-requires-root-no-field)

find_program(lintian lintian)
if(NOT lintian)
  message(STATUS "SKIPPED: lintian is missing (Debian: lintian)")
  return()
endif()
if(NOT EXISTS "${CHANGES}" OR IS_DIRECTORY "${CHANGES}")
  message(FATAL_ERROR "CHANGES is '${CHANGES}': it must name a .changes file")
endif()

# lintian takes its arguments and TMPDIR as text and encodes them again, so
# it finds no file under a folder whose name is not ASCII (/home/josé). So
# it is given the .changes by its own name, from its folder, and a temporary
# folder whose path is ASCII.
get_filename_component(CHANGES "${CHANGES}" ABSOLUTE)
get_filename_component(changes_dir "${CHANGES}" DIRECTORY)
get_filename_component(changes_name "${CHANGES}" NAME)
set(base "${WORK_DIR}")
if(base STREQUAL "")
  set(base "$ENV{TMPDIR}")
endif()
if(NOT base STREQUAL "")
  get_filename_component(base "${base}" ABSOLUTE)
endif()
string(HEX "${base}" hex)
if(base STREQUAL "" OR NOT hex MATCHES "^([0-7][0-9a-f])*$" OR NOT IS_DIRECTORY "${base}")
  set(base /tmp)
endif()
execute_process(COMMAND mktemp -d "${base}/lintian.XXXXXX"
  OUTPUT_VARIABLE temporary OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot make a temporary folder in ${base}")
endif()

# As root, lintian warns on standard error that it should not be run so.
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C "TMPDIR=${temporary}"
          "${lintian}" --pedantic -EvI --show-overrides --fail-on none "${changes_name}"
  WORKING_DIRECTORY "${changes_dir}"
  OUTPUT_VARIABLE said ERROR_VARIABLE errors RESULT_VARIABLE status)
file(REMOVE_RECURSE "${temporary}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C "${lintian}" --version OUTPUT_VARIABLE version
  OUTPUT_STRIP_TRAILING_WHITESPACE)
set(heading "${version} on ${CHANGES}")

# A check that lintian could not run judged nothing.
if(NOT status EQUAL 0 OR errors MATCHES "Skipping|cannot run|Warning in processable")
  message(FATAL_ERROR "${heading} did not run whole (status ${status}):\n${said}\n${errors}")
endif()

set(older OFF)
if(said MATCHES "(^|\n)W: [^\n]*: newer-standards-version ")
  set(older ON)
endif()
string(REGEX REPLACE "\n$" "" lines "${said}")
string(REPLACE ";" "\\;" lines "${lines}")
string(REPLACE "\n" ";" lines "${lines}")
set(refused "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Z]): [^:]+: ([a-z0-9][a-z0-9+.-]*)")
    set(severity "${CMAKE_MATCH_1}")
    if("${severity}:${CMAKE_MATCH_2}" IN_LIST allowed OR (older AND NOT severity MATCHES "^[EW]$"))
      continue()
    endif()
  endif()
  string(APPEND refused "${line}\n")
endforeach()
if(NOT refused STREQUAL "")
  message(FATAL_ERROR "${heading} says what the package may not have:\n${refused}"
                      "All it said:\n${said}")
endif()
if(older)
  message(STATUS "${heading}: no error or warning from a lintian older than the package:\n${said}")
else()
  message(STATUS "${heading}: nothing but what Debian 12's tools need:\n${said}")
endif()
