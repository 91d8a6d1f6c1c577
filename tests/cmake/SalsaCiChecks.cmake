# Salsa CI cannot run here: its file is checked for what the pipeline reads.
find_program(OSTRAFEL_PYTHON3 python3)
if(OSTRAFEL_PYTHON3)
  add_test(NAME SalsaCi.IncludesThePipeline
    COMMAND "${OSTRAFEL_PYTHON3}" "${CMAKE_CURRENT_SOURCE_DIR}/salsa_ci.py" "${PROJECT_SOURCE_DIR}/debian/salsa-ci.yml")
  set_tests_properties(SalsaCi.IncludesThePipeline PROPERTIES SKIP_REGULAR_EXPRESSION "SKIPPED:")
else()
  ostrafel_add_skipped(SalsaCi.IncludesThePipeline "python3 is missing (Debian: python3-yaml)")
endif()
set_tests_properties(SalsaCi.IncludesThePipeline PROPERTIES TIMEOUT 60)
