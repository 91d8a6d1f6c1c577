# For the check scripts: lines_of(OUT COMMAND...) runs COMMAND in the C
# locale and sets OUT to the lines it writes; it stops the check when the
# command fails.
function(lines_of out)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C ${ARGN}
    OUTPUT_VARIABLE output ERROR_VARIABLE error RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${status}): ${error}")
  endif()
  string(REGEX REPLACE "\n$" "" output "${output}")
  string(REPLACE "\n" ";" output "${output}")
  set(${out} "${output}" PARENT_SCOPE)
endfunction()
