# Included by the checks of a program's ELF file. read_elf(OPTION...) sets
# ELF to what readelf, in the C locale, says of PROGRAM with those options,
# and ends the check as skipped when there is no readelf.
macro(read_elf)
  find_program(readelf readelf)
  if(NOT readelf)
    message(STATUS "SKIPPED: readelf is missing (Debian: binutils)")
    return()
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C "${readelf}" --wide ${ARGN} "${PROGRAM}"
    OUTPUT_VARIABLE ELF RESULT_VARIABLE read_status)
  if(NOT read_status EQUAL 0)
    message(FATAL_ERROR "readelf could not read ${PROGRAM}")
  endif()
endmacro()
