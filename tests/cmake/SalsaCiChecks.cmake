# Salsa CI cannot run here: its file is checked for what the pipeline reads,
# and the check for refusing that file with any of its demands broken.
set(salsa_ci_tests SalsaCi.IncludesThePipeline SalsaCi.RefusesAFileThatMissesAJob)
find_program(OSTRAFEL_PYTHON3 python3)
if(OSTRAFEL_PYTHON3)
  set(salsa_ci_check "${OSTRAFEL_PYTHON3}" "${CMAKE_CURRENT_SOURCE_DIR}/salsa_ci.py")
  add_test(NAME SalsaCi.IncludesThePipeline COMMAND ${salsa_ci_check} "${PROJECT_SOURCE_DIR}/debian/salsa-ci.yml")
  add_test(NAME SalsaCi.RefusesAFileThatMissesAJob
    COMMAND ${salsa_ci_check} --refuses "${PROJECT_SOURCE_DIR}/debian/salsa-ci.yml")
  set_tests_properties(${salsa_ci_tests} PROPERTIES SKIP_REGULAR_EXPRESSION "SKIPPED:")
else()
  foreach(test IN LISTS salsa_ci_tests)
    ostrafel_add_skipped(${test} "python3 is missing (Debian: python3-yaml)")
  endforeach()
endif()
set_tests_properties(${salsa_ci_tests} PROPERTIES TIMEOUT 60)
