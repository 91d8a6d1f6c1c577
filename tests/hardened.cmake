# Fails unless PROGRAM is hardened as Debian's own programs are: a
# position-independent executable, with read-only relocations bound at
# start-up, and (where FORTIFIED is true) the C library's checked calls.
#   cmake -DPROGRAM=... -DFORTIFIED=1 -P hardened.cmake
find_program(readelf readelf)
if(NOT readelf)
  message(STATUS "SKIPPED: readelf is missing (Debian: binutils)")
  return()
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C "${readelf}" --wide --file-header --program-headers --dynamic --dyn-syms "${PROGRAM}"
  OUTPUT_VARIABLE elf RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf could not read ${PROGRAM}")
endif()

set(missing "")
if(NOT elf MATCHES "Type: +DYN " OR NOT elf MATCHES "\\(FLAGS_1\\) +Flags:[^\n]* PIE")
  list(APPEND missing "a position-independent executable")
endif()
if(NOT elf MATCHES "\n +GNU_RELRO ")
  list(APPEND missing "read-only relocations (-z relro)")
endif()
if(NOT elf MATCHES "\\(FLAGS\\) +[^\n]*BIND_NOW" AND NOT elf MATCHES "\\(FLAGS_1\\) +Flags:[^\n]* NOW")
  list(APPEND missing "immediate binding (-z now)")
endif()
if(FORTIFIED AND NOT elf MATCHES " UND __[a-z]+_chk@")
  list(APPEND missing "fortified C library calls (_FORTIFY_SOURCE)")
endif()
if(missing)
  list(JOIN missing ", " missing)
  message(FATAL_ERROR "${PROGRAM} lacks ${missing}:\n${elf}")
endif()
message(STATUS "${PROGRAM} is hardened")
