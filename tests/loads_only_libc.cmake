# Fails when the program, as the dynamic loader starts it, loads a library of
# the C++ runtime, which it does not use.
# Usage: cmake -DPROGRAM=path -P loads_only_libc.cmake
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env LD_TRACE_LOADED_OBJECTS=1 "${PROGRAM}"
  INPUT_FILE /dev/null
  OUTPUT_VARIABLE loaded
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "could not list what ${PROGRAM} loads (${status}):\n${loaded}")
endif()
if(NOT loaded MATCHES "libc\\.so")
  message(FATAL_ERROR "no C library among what ${PROGRAM} loads:\n${loaded}")
endif()
foreach(runtime IN ITEMS "libstdc\\+\\+" "libc\\+\\+" "libm\\.so" "libgcc_s")
  if(loaded MATCHES "${runtime}")
    message(FATAL_ERROR "${PROGRAM} loads a runtime it does not use:\n${loaded}")
  endif()
endforeach()
message(STATUS "${PROGRAM} loads:\n${loaded}")
