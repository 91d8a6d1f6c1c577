# Runs PROGRAM (under EMULATOR, when given) with standard input at end of file
# and checks its report by its shape: a banner for VERSION, the rate line for
# RATE and COUNT roll lines (by default the shipped ones), each ending in
# LINE_END (LF, the default, or CRLF), each verdict right for its roll, and exit status 0
# with nothing on standard error (but from the emulator); or checks the
# report a run left in REPORT_FILE instead.
#   cmake -DPROGRAM=... [-DEMULATOR=...] -DVERSION=... [-DRATE=... -DCOUNT=...]
#         [-DLINE_END=CRLF] -P check_report.cmake
#   cmake -DREPORT_FILE=... -DVERSION=... [-DRATE=... -DCOUNT=...] -P check_report.cmake
# It may also be include()d with those variables set.
#
# The suite (program/expected_report.cpp) is the report's oracle; this
# second one is for where the suite cannot run, as it starts the program
# with a preloaded clock and the POSIX calls of this system: a build for
# Windows, run under Wine, also from its zip (cross/zip.cmake); a cross tree
# alone, whose compiler cannot build the suite for this machine; the program
# in Debian's package, built with the shipped
# settings whatever the tree's, which are the suite's; and a report that CI
# keeps from a run of the README's own command.

include("${CMAKE_CURRENT_LIST_DIR}/../cmake/Shipped.cmake")
if(NOT DEFINED RATE)
  set(RATE ${OSTRAFEL_SHIPPED_SUCCESS_RATE})
endif()
if(NOT DEFINED COUNT)
  set(COUNT ${OSTRAFEL_SHIPPED_TRIAL_COUNT})
endif()
if(NOT LINE_END)
  set(LINE_END LF)
endif()
if(REPORT_FILE)
  set(report_file "${REPORT_FILE}")
  set(PROGRAM "${REPORT_FILE}")
else()
  # Through a file, as execute_process would turn CR LF into LF in a
  # variable; in the working folder, as the program's own may be a system
  # one that the tester cannot write to.
  string(RANDOM LENGTH 12 name)
  set(report_file "${CMAKE_CURRENT_BINARY_DIR}/report-${name}.txt")
  execute_process(
    COMMAND ${EMULATOR} "${PROGRAM}"
    INPUT_FILE /dev/null
    OUTPUT_FILE "${report_file}"
    ERROR_VARIABLE errors
    RESULT_VARIABLE status)
  # An emulator may speak for itself: Wine does, while it sets up its prefix.
  if(NOT status EQUAL 0 OR (NOT errors STREQUAL "" AND NOT EMULATOR))
    message(FATAL_ERROR "${PROGRAM} ended with status ${status}, and said on standard error: '${errors}'")
  endif()
endif()
# The line ends are checked on the bytes, one a word, which file(READ) of
# text may alter.
file(READ "${report_file}" hex HEX)
file(READ "${report_file}" report)
if(NOT REPORT_FILE)
  file(REMOVE "${report_file}")
endif()
string(REGEX REPLACE "(..)" "\\1 " bytes "${hex}")
if(LINE_END STREQUAL "CRLF")
  set(line_end "0d 0a ")
else()
  set(line_end "0a ")
endif()
string(REPLACE "${line_end}" "" bare "${bytes}")
if(NOT bytes MATCHES "${line_end}$" OR bare MATCHES "(^| )0[ad] ")
  message(FATAL_ERROR "the report's lines do not all end in ${LINE_END}, or its last has no end:\n${report}")
endif()
string(REPLACE "\r\n" "\n" report "${report}")

# The banner is taken on its own: the host in it may hold a semicolon, which
# would split a CMake list.
string(FIND "${report}" "\n" banner_end)
string(SUBSTRING "${report}" 0 ${banner_end} banner)
math(EXPR rest_start "${banner_end} + 1")
string(SUBSTRING "${report}" ${rest_start} -1 rest)
string(REPLACE "." "\\." version_pattern "${VERSION}")
if(NOT banner MATCHES "^Ostrafel ${version_pattern} \\(.+\\)$")
  message(FATAL_ERROR "the banner is '${banner}'")
endif()

string(REGEX MATCHALL "[^\n]*\n" lines "${rest}")
list(POP_FRONT lines rate_line)
if(NOT rate_line STREQUAL "ChaosSuccessRate = ${RATE}\n")
  message(FATAL_ERROR "the rate line is '${rate_line}'")
endif()
list(LENGTH lines rolls)
if(NOT rolls EQUAL COUNT)
  message(FATAL_ERROR "${rolls} roll lines, not ${COUNT}:\n${report}")
endif()
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^Random = (0|[1-9][0-9]?)  - Mix (Success!!!|Fail)\n$")
    message(FATAL_ERROR "not a roll line: '${line}'")
  endif()
  set(roll ${CMAKE_MATCH_1})
  set(verdict ${CMAKE_MATCH_2})
  if((roll LESS RATE AND NOT verdict STREQUAL "Success!!!") OR (NOT roll LESS RATE AND NOT verdict STREQUAL "Fail"))
    message(FATAL_ERROR "the wrong verdict for a roll of ${roll} at a rate of ${RATE}: '${line}'")
  endif()
endforeach()
message(STATUS "${PROGRAM}: a whole report, every verdict right")
