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
  terminal_fault.cpp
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
add_dependencies(ostrafel_tests ostrafel fake_clock call_probe)
include(cmake/OtherSettings.cmake)

# The facts of this build that the suite needs, in one generated header: the
# settings its program was built with, the settings test's other values, and
# the tools and folders its second build trees are made with. The program
# under test is named on the suite's command line alone.
set(facts "")
function(ostrafel_suite_fact name text)
  ostrafel_string_literal(literal "${text}")
  set(facts "${facts}inline constexpr const char* ${name} = ${literal};\n" PARENT_SCOPE)
endfunction()
ostrafel_suite_fact(version "${PROJECT_VERSION}")
ostrafel_suite_fact(siteHost "${OSTRAFEL_SITE_HOST}")
ostrafel_suite_fact(otherSiteHost "${ostrafel_other_site_host}")
ostrafel_suite_fact(sourceDir "${PROJECT_SOURCE_DIR}")
ostrafel_suite_fact(binaryDir "${PROJECT_BINARY_DIR}")
ostrafel_suite_fact(scratchDir "${CMAKE_CURRENT_BINARY_DIR}")
ostrafel_suite_fact(cmakeCommand "${CMAKE_COMMAND}")
ostrafel_suite_fact(cmakeVersion "${CMAKE_VERSION}")
ostrafel_suite_fact(ctestCommand "${CMAKE_CTEST_COMMAND}")
ostrafel_suite_fact(cmakeGenerator "${CMAKE_GENERATOR}")
ostrafel_suite_fact(cxxCompiler "${CMAKE_CXX_COMPILER}")
ostrafel_suite_fact(cxxFlags "${CMAKE_CXX_FLAGS}")
ostrafel_suite_fact(linkerFlags "${CMAKE_EXE_LINKER_FLAGS}")
ostrafel_suite_fact(groff "${OSTRAFEL_GROFF}")
file(CONFIGURE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/generated/this_build.h" @ONLY CONTENT [[
// Made by tests/cmake/Suite.cmake from this build's cache.
#pragma once

namespace thisBuild {
@facts@inline constexpr int successRate = @OSTRAFEL_SUCCESS_RATE@;
inline constexpr int trialCount = @OSTRAFEL_TRIAL_COUNT@;
inline constexpr int otherSuccessRate = @ostrafel_other_success_rate@;
inline constexpr int otherTrialCount = @ostrafel_other_trial_count@;
inline constexpr int timeFactor = @OSTRAFEL_TEST_TIME_FACTOR@;
} // namespace thisBuild
]])
target_include_directories(ostrafel_tests PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/generated")

# Every test gets its own input from the fixture. The suite's own deadlines
# stop a program that hangs; this limit, past the longest (a build tree's),
# stops a suite that does.
ostrafel_time_limit(ostrafel_suite_time_limit 900)
gtest_discover_tests(ostrafel_tests PROPERTIES TIMEOUT ${ostrafel_suite_time_limit}
  EXTRA_ARGS "--program=$<TARGET_FILE:ostrafel>" "--clock-library=$<TARGET_FILE:fake_clock>"
             "--call-probe=$<TARGET_FILE:call_probe>"
             "--other-settings-tree=${ostrafel_other_settings_tree}")
