# Debian's package, made from this source by Debian's own tools, once for the
# checks that follow. They test the source, whatever this tree's settings,
# so a build of the package itself leaves them out.
option(OSTRAFEL_TEST_PACKAGE "Test Debian's package of this source" ON)
if(OSTRAFEL_TEST_PACKAGE AND NOT WIN32)
  set(package_check "${CMAKE_COMMAND}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}" "-DBUILD_DIR=${CMAKE_BINARY_DIR}"
      "-DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/debian" -DVERSION=${PROJECT_VERSION})
  foreach(step build contents lintian hardening-check blhc reproducible)
    set(name Package.${step})
    add_test(NAME ${name} COMMAND ${package_check} -DSTEP=${step} -P "${CMAKE_CURRENT_SOURCE_DIR}/debian_package.cmake")
    set_tests_properties(${name} PROPERTIES TIMEOUT 600 SKIP_REGULAR_EXPRESSION "SKIPPED:")
  endforeach()
  set_tests_properties(Package.build PROPERTIES FIXTURES_SETUP debian-package)
  set_tests_properties(Package.contents Package.lintian Package.hardening-check Package.blhc Package.reproducible
                       PROPERTIES FIXTURES_REQUIRED debian-package)
  # The slowest checks: start them first, and lintian as soon as it can.
  set_tests_properties(Package.build Package.lintian PROPERTIES COST 100)
  # Its source package, made in a tree that was built in, holds the source alone.
  add_test(NAME Package.source COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}"
    "-DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/source-package" -P "${CMAKE_CURRENT_SOURCE_DIR}/source_package.cmake")
  set_tests_properties(Package.source PROPERTIES TIMEOUT 600 SKIP_REGULAR_EXPRESSION "SKIPPED:")
  # Its relations name setup.sh's packages, their one home.
  add_test(NAME Package.dependencies COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}"
    -P "${CMAKE_CURRENT_SOURCE_DIR}/package_lists.cmake")
  set_tests_properties(Package.dependencies PROPERTIES SKIP_REGULAR_EXPRESSION "SKIPPED:")
  # And the file from which Debian's forge would check it.
  include(cmake/SalsaCiChecks.cmake)
endif()
