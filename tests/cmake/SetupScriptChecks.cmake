# setup.sh, run against stand-ins for sudo and Debian's package tools in each
# case of tests/setup_script_test.sh: what it installs, and how it fails.
add_test(NAME SetupScript.JudgesEachCase
  COMMAND sh "${CMAKE_CURRENT_SOURCE_DIR}/setup_script_test.sh" "${PROJECT_SOURCE_DIR}/setup.sh"
          "${CMAKE_CURRENT_SOURCE_DIR}/setup_script_standins.sh" "${CMAKE_CURRENT_BINARY_DIR}/setup-script")
# Its many short runs of setup.sh take ten seconds on an idle machine, and
# more than two minutes on two cores that CI's other stages share: the
# longest of the checks, it starts first, beside the package's build.
set_tests_properties(SetupScript.JudgesEachCase PROPERTIES TIMEOUT 600 COST 100 SKIP_REGULAR_EXPRESSION "SKIPPED:")
