# setup.sh, run against stand-ins for sudo and Debian's package tools in each
# case of tests/setup_script_test.sh: what it installs, and how it fails.
add_test(NAME SetupScript.JudgesEachCase
  COMMAND sh "${CMAKE_CURRENT_SOURCE_DIR}/setup_script_test.sh" "${PROJECT_SOURCE_DIR}/setup.sh"
          "${CMAKE_CURRENT_SOURCE_DIR}/setup_script_standins.sh" "${CMAKE_CURRENT_BINARY_DIR}/setup-script")
set_tests_properties(SetupScript.JudgesEachCase PROPERTIES TIMEOUT 120 SKIP_REGULAR_EXPRESSION "SKIPPED:")
# Its table is one of the longest checks: start it first, beside the package's.
set_tests_properties(SetupScript.JudgesEachCase PROPERTIES COST 100)
