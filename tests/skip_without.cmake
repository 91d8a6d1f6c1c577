# For the check scripts: skip_without(PACKAGE TOOL [FOLDER...]) ends the
# check as skipped (the tests' SKIP_REGULAR_EXPRESSION) unless TOOL is on the
# PATH or in a FOLDER, naming the Debian package that brings it, and
# otherwise sets found_TOOL to it.
macro(skip_without package tool)
  find_program(found_${tool} ${tool} PATHS ${ARGN})
  if(NOT found_${tool})
    message(STATUS "SKIPPED: ${tool} is missing (Debian: ${package})")
    return()
  endif()
endmacro()
