# A build for another system is checked by the shape of its report, run under
# the toolchain's emulator (Wine, for Windows), also from its zip.

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  return()
endif()
set(report_settings -DVERSION=${PROJECT_VERSION} -DRATE=${OSTRAFEL_SUCCESS_RATE} -DCOUNT=${OSTRAFEL_TRIAL_COUNT})
add_test(NAME Program.PrintsAWholeReport
  COMMAND "${CMAKE_COMMAND}" "-DPROGRAM=$<TARGET_FILE:ostrafel>"
          "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}" -DLINE_END=$<IF:$<BOOL:${WIN32}>,CRLF,LF>
          ${report_settings} -P "${CMAKE_CURRENT_SOURCE_DIR}/check_report.cmake")
add_test(NAME Program.LeavesTheRestOfItsInput
  COMMAND "${CMAKE_COMMAND}" "-DPROGRAM=$<TARGET_FILE:ostrafel>" "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
          -P "${CMAKE_CURRENT_SOURCE_DIR}/leftover_input.cmake")
set(emulated Program.PrintsAWholeReport Program.LeavesTheRestOfItsInput)
if(WIN32)
  add_test(NAME Package.ZipRunsFromItsFolder
    COMMAND "${CMAKE_COMMAND}" "-DCPACK=${CMAKE_CPACK_COMMAND}" "-DBUILD_DIR=${PROJECT_BINARY_DIR}" "-DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/package"
            "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}" ${report_settings}
            -P "${CMAKE_CURRENT_SOURCE_DIR}/zip.cmake")
  list(APPEND emulated Package.ZipRunsFromItsFolder)
endif()
# Wine keeps its state in a prefix of the tests' own, made at the first
# run, which one test at a time may use.
set_tests_properties(${emulated} PROPERTIES TIMEOUT 600 RESOURCE_LOCK wine-prefix
  ENVIRONMENT "WINEPREFIX=${CMAKE_CURRENT_BINARY_DIR}/wine-prefix;WINEDEBUG=-all")
