# Fails unless PROGRAM is hardened as Debian's own programs are: a
# position-independent executable, with read-only relocations bound at
# start-up, and the C library's checked calls, unless UNFORTIFIED_BECAUSE
# says why its build cannot have them.
#   cmake -DPROGRAM=... [-DUNFORTIFIED_BECAUSE=...] -P hardened.cmake
cmake_minimum_required(VERSION 3.20)
include("${CMAKE_CURRENT_LIST_DIR}/read_elf.cmake")
read_elf(--file-header --program-headers --dynamic --dyn-syms)

set(missing "")
if(NOT ELF MATCHES "Type: +DYN " OR NOT ELF MATCHES "\\(FLAGS_1\\) +Flags:[^\n]* PIE")
  list(APPEND missing "a position-independent executable")
endif()
if(NOT ELF MATCHES "\n +GNU_RELRO ")
  list(APPEND missing "read-only relocations (-z relro)")
endif()
if(NOT ELF MATCHES "\\(FLAGS\\) +[^\n]*BIND_NOW" AND NOT ELF MATCHES "\\(FLAGS_1\\) +Flags:[^\n]* NOW")
  list(APPEND missing "immediate binding (-z now)")
endif()
# ppc64el's long double is IEEE 128-bit from GCC 16 on, and its checked
# printf is then __printf_chkieee128.
if(UNFORTIFIED_BECAUSE STREQUAL "" AND NOT ELF MATCHES " UND __[a-z]+_chk(ieee128)?@")
  list(APPEND missing "fortified C library calls (_FORTIFY_SOURCE)")
endif()
if(missing)
  list(JOIN missing ", " missing)
  message(FATAL_ERROR "${PROGRAM} lacks ${missing}:\n${ELF}")
endif()
if(UNFORTIFIED_BECAUSE STREQUAL "")
  message(STATUS "${PROGRAM} is hardened")
else()
  message(STATUS "${PROGRAM} is hardened; its checked calls are not judged, as ${UNFORTIFIED_BECAUSE}")
endif()
