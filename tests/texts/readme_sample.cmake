# Fails unless the README's sample report, the lines after "$ build/ostrafel"
# in its code block, is the manual page's for the shipped settings.
#   cmake -DREADME=... -DVERSION=... -P readme_sample.cmake
cmake_minimum_required(VERSION 3.20)
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/Shipped.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/SampleReport.cmake")
ostrafel_sample_report(expected "${VERSION}" "${OSTRAFEL_SHIPPED_SITE_HOST}" ${OSTRAFEL_SHIPPED_SUCCESS_RATE}
  ${OSTRAFEL_SHIPPED_TRIAL_COUNT} "-" "...")

file(READ "${README}" readme)
string(FIND "${readme}" "\n$ build/ostrafel\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${README} has no sample report: no line '$ build/ostrafel'")
endif()
string(SUBSTRING "${readme}" ${at} -1 rest)
string(REGEX REPLACE "^\n[^\n]*\n" "" rest "${rest}")
string(FIND "${rest}" "\n```" end)
string(SUBSTRING "${rest}" 0 ${end} shown)
if(NOT shown STREQUAL expected)
  message(FATAL_ERROR "${README}'s sample report is\n${shown}\nbut the manual page's is\n${expected}")
endif()
message(STATUS "the README shows the manual page's sample")
