# The manual page renders without a warning. Where groff is missing,
# OSTRAFEL_GROFF is empty, and the suite skips its own checks of the page.
find_program(OSTRAFEL_GROFF groff)
if(OSTRAFEL_GROFF)
  # groff prints nothing but warnings here.
  add_test(NAME ManPage.RendersWithoutWarnings
    COMMAND "${OSTRAFEL_GROFF}" -man -ww -z "${OSTRAFEL_MAN_PAGE}")
  set_tests_properties(ManPage.RendersWithoutWarnings PROPERTIES FAIL_REGULAR_EXPRESSION ".")
else()
  ostrafel_add_skipped(ManPage.RendersWithoutWarnings "groff is missing (Debian: groff-base)")
  set(OSTRAFEL_GROFF "")
endif()
set_tests_properties(ManPage.RendersWithoutWarnings PROPERTIES TIMEOUT 60)
