# Fails when PROGRAM needs a shared library other than the C library and its
# dynamic loader (which some architectures' programs name), such as the C++
# runtime, which it does not use. Read from its ELF file, so that it
# works for a program of any architecture.
#   cmake -DPROGRAM=path -P loads_only_libc.cmake
cmake_minimum_required(VERSION 3.20)
find_program(readelf readelf)
if(NOT readelf)
  message(STATUS "SKIPPED: readelf is missing (Debian: binutils)")
  return()
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C "${readelf}" --wide --dynamic "${PROGRAM}"
  OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf could not read ${PROGRAM}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]+\\]" needed "${dynamic}")
list(TRANSFORM needed REPLACE ".*\\[(.+)\\]$" "\\1")
set(others "${needed}")
list(FILTER others EXCLUDE REGEX "^(libc\\.so\\.6|ld(64)?[-a-z0-9]*\\.so\\.[0-9]+)$")
if(NOT "libc.so.6" IN_LIST needed OR others)
  message(FATAL_ERROR "${PROGRAM} needs '${needed}', not the C library alone:\n${dynamic}")
endif()
message(STATUS "${PROGRAM} needs ${needed}")
