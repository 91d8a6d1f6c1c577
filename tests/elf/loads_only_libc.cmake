# Fails when PROGRAM needs a shared library other than the C library (which
# is libc.so.6.1 on alpha) and its dynamic loader (which some architectures'
# programs name), such as the C++ runtime, which it does not use. Read from
# its ELF file, so that it works for a program of any architecture.
#   cmake -DPROGRAM=path -P loads_only_libc.cmake
cmake_minimum_required(VERSION 3.20)
include("${CMAKE_CURRENT_LIST_DIR}/read_elf.cmake")
read_elf(--dynamic)
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]+\\]" needed "${ELF}")
list(TRANSFORM needed REPLACE ".*\\[(.+)\\]$" "\\1")
set(others "${needed}")
set(libc "${needed}")
list(FILTER libc INCLUDE REGEX "^libc\\.so\\.6(\\.1)?$")
list(FILTER others EXCLUDE REGEX "^(libc\\.so\\.6(\\.1)?|ld(64)?[-a-z0-9]*\\.so\\.[0-9]+)$")
if(NOT libc OR others)
  message(FATAL_ERROR "${PROGRAM} needs '${needed}', not the C library alone:\n${ELF}")
endif()
message(STATUS "${PROGRAM} needs ${needed}")
