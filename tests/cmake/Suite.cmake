# The GoogleTest suite, which runs the program as a child process, built
# with what it needs to know of this build.
find_package(GTest CONFIG QUIET)
if(NOT GTest_FOUND)
  ostrafel_add_skipped(Suite.RunsTheProgram
    "GoogleTest is missing (Debian: libgtest-dev): the tests that run the program are not built")
  return()
endif()
include(GoogleTest)

add_executable(ostrafel_tests
  suite_main.cpp
  expected_report.cpp
  child_process.cpp
  read_output.cpp
  proc_watch.cpp
  assertions.cpp
  build_tree.cpp
  report_test.cpp
  terminal_test.cpp
  faults_test.cpp
  settings_test.cpp
  suite_test.cpp)
target_compile_features(ostrafel_tests PRIVATE cxx_std_17)
# The suite's own code starts programs and compares their text, so its speed
# is theirs: optimising it would only make it slower to build.
target_compile_options(ostrafel_tests PRIVATE $<$<CXX_COMPILER_ID:GNU,Clang>:-Og>)
target_link_libraries(ostrafel_tests PRIVATE ostrafel_warnings GTest::gtest util)
add_dependencies(ostrafel_tests ostrafel fake_clock)

ostrafel_string_literal(expected_version "${PROJECT_VERSION}")
ostrafel_string_literal(expected_host "${OSTRAFEL_SITE_HOST}")
ostrafel_string_literal(source_dir "${PROJECT_SOURCE_DIR}")
ostrafel_string_literal(scratch_dir "${CMAKE_CURRENT_BINARY_DIR}")
ostrafel_string_literal(cmake_command "${CMAKE_COMMAND}")
ostrafel_string_literal(ctest_command "${CMAKE_CTEST_COMMAND}")
ostrafel_string_literal(cmake_generator "${CMAKE_GENERATOR}")
ostrafel_string_literal(cxx_compiler "${CMAKE_CXX_COMPILER}")
ostrafel_string_literal(cxx_flags "${CMAKE_CXX_FLAGS}")
ostrafel_string_literal(linker_flags "${CMAKE_EXE_LINKER_FLAGS}")
ostrafel_string_literal(groff "${OSTRAFEL_GROFF}")
target_compile_definitions(ostrafel_tests PRIVATE
  OSTRAFEL_PROGRAM="$<TARGET_FILE:ostrafel>"
  FAKE_CLOCK_LIBRARY="$<TARGET_FILE:fake_clock>"
  EXPECTED_VERSION=${expected_version}
  EXPECTED_SITE_HOST=${expected_host}
  EXPECTED_SUCCESS_RATE=${OSTRAFEL_SUCCESS_RATE}
  EXPECTED_TRIAL_COUNT=${OSTRAFEL_TRIAL_COUNT}
  SOURCE_DIR=${source_dir}
  SCRATCH_DIR=${scratch_dir}
  CMAKE_COMMAND_PATH=${cmake_command}
  CTEST_COMMAND_PATH=${ctest_command}
  CMAKE_GENERATOR_NAME=${cmake_generator}
  CXX_COMPILER=${cxx_compiler}
  CXX_FLAGS=${cxx_flags}
  LINKER_FLAGS=${linker_flags}
  GROFF=${groff})

# Every test gets its own input from the fixture, and a time limit so that a
# program that hangs fails instead of blocking the run.
gtest_discover_tests(ostrafel_tests PROPERTIES TIMEOUT 120)
