# Included by the checks of the packages; make_package() needs BUILD_DIR, WORK_DIR and CPACK.

# Runs a command; stops the check, with all it printed, when it fails, and
# otherwise sets OUTPUT to what it wrote on standard output.
function(run_or_fail)
  execute_process(COMMAND ${ARGV} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGV} failed (${status}):\n${out}\n${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

# Ends the check as skipped (the tests' SKIP_REGULAR_EXPRESSION) unless each
# of TOOLS is on the PATH.
macro(skip_without package)
  foreach(tool ${ARGN})
    find_program(found_${tool} ${tool})
    if(NOT found_${tool})
      message(STATUS "SKIPPED: ${tool} is missing (Debian: ${package})")
      return()
    endif()
  endforeach()
endmacro()

# Makes the package that `cpack -G GENERATOR` makes in the build tree, in a
# folder of its own below WORK_DIR, with no date given by the environment,
# and sets PACKAGE to the one file made.
function(make_package generator folder)
  set(where "${WORK_DIR}/${folder}")
  file(REMOVE_RECURSE "${where}")
  run_or_fail("${CMAKE_COMMAND}" -E env --unset=SOURCE_DATE_EPOCH
              "${CPACK}" -G ${generator} --config "${BUILD_DIR}/CPackConfig.cmake" -B "${where}")
  file(GLOB made "${where}/*.deb" "${where}/*.zip")
  list(LENGTH made count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "not one package in ${where}: ${made}")
  endif()
  set(PACKAGE "${made}" PARENT_SCOPE)
endfunction()
