# The manual page renders without a warning, by groff and by mandoc's stricter
# lint, which also judges its style (lines of at most 80 bytes, among others).
# Where groff is missing, OSTRAFEL_GROFF is empty, and the suite skips its own
# checks of the page.
find_program(OSTRAFEL_GROFF groff)
if(OSTRAFEL_GROFF)
  # groff prints nothing but warnings here.
  add_test(NAME ManPage.RendersWithoutWarnings
    COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C "${OSTRAFEL_GROFF}" -man -ww -z "${OSTRAFEL_MAN_PAGE}")
  set_tests_properties(ManPage.RendersWithoutWarnings PROPERTIES FAIL_REGULAR_EXPRESSION ".")
else()
  ostrafel_add_skipped(ManPage.RendersWithoutWarnings "groff is missing (Debian: groff-base)")
  set(OSTRAFEL_GROFF "")
endif()
set_tests_properties(ManPage.RendersWithoutWarnings PROPERTIES TIMEOUT 60)

find_program(OSTRAFEL_MANDOC mandoc)
if(OSTRAFEL_MANDOC)
  # mandoc prints nothing but its findings here.
  add_test(NAME ManPage.PassesMandocLint
    COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C "${OSTRAFEL_MANDOC}" -T lint -W style "${OSTRAFEL_MAN_PAGE}")
  set_tests_properties(ManPage.PassesMandocLint PROPERTIES FAIL_REGULAR_EXPRESSION ".")
else()
  ostrafel_add_skipped(ManPage.PassesMandocLint "mandoc is missing (Debian: mandoc)")
endif()
set_tests_properties(ManPage.PassesMandocLint PROPERTIES TIMEOUT 60)

# The README shows the page's sample, as the shipped program prints it.
add_test(NAME ReadMe.ShowsThePagesSample
  COMMAND "${CMAKE_COMMAND}" "-DREADME=${PROJECT_SOURCE_DIR}/README.md" "-DVERSION=${PROJECT_VERSION}"
          -P "${CMAKE_CURRENT_SOURCE_DIR}/readme_sample.cmake")
set_tests_properties(ReadMe.ShowsThePagesSample PROPERTIES TIMEOUT 60)

# Every text that states a shipped setting states its value.
add_test(NAME Texts.StateTheShippedSettings
  COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}" -P "${CMAKE_CURRENT_SOURCE_DIR}/shipped_values.cmake")
set_tests_properties(Texts.StateTheShippedSettings PROPERTIES TIMEOUT 60)
