# Runs PROGRAM (under EMULATOR, when given) with standard input at end of file
# and checks its report by its shape: a banner for VERSION, the rate line for
# RATE and COUNT roll lines, each ending in LINE_END (LF or CRLF), each verdict
# right for its roll, and exit status 0. For builds whose generator the tests
# cannot reproduce, such as one for another system.
#   cmake -DPROGRAM=... [-DEMULATOR=...] -DVERSION=... -DRATE=... -DCOUNT=...
#         [-DLINE_END=CRLF] -P check_report.cmake
# It may also be include()d with those variables set.

execute_process(
  COMMAND ${EMULATOR} "${PROGRAM}"
  INPUT_FILE /dev/null
  OUTPUT_VARIABLE report
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "${PROGRAM} ended with ${status}, not 0:\n${report}\n${errors}")
endif()

if(LINE_END STREQUAL "CRLF")
  set(eol "\r\n")
else()
  set(eol "\n")
endif()
string(REPLACE "${eol}" "" without_ends "${report}")
if(without_ends MATCHES "[\r\n]" OR NOT report MATCHES "${eol}$")
  message(FATAL_ERROR "a line of the report does not end in ${LINE_END}:\n${report}")
endif()
string(REPLACE "${eol}" "\n" report "${report}")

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
