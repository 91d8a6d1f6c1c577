# Runs PROGRAM (under EMULATOR, when given) with a pipe holding "\rXrest\n"
# as its standard input, and fails unless the next reader of the pipe gets
# "Xrest\n": the run takes one byte, a carriage return too, and no more.
#   cmake -DPROGRAM=... [-DEMULATOR=...] -P leftover_input.cmake
# The suite's Leftover cases check this wherever it runs; this is for the
# builds it cannot test, as ../check_report.cmake says.
find_program(sh sh)
execute_process(
  COMMAND "${sh}" -c [[printf '\rXrest\n' | { "$@" >/dev/null; cat; }]] sh ${EMULATOR} "${PROGRAM}"
  OUTPUT_VARIABLE left
  RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT left STREQUAL "Xrest\n")
  message(FATAL_ERROR "after the run, the next reader got '${left}' (status ${status}), not 'Xrest\\n'")
endif()
message(STATUS "the next reader got the rest of the input")
