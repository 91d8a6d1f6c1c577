# An install by someone whose umask keeps their files private is still
# readable by all, with the prefix of the build or a relative one, under
# DESTDIR, and with another prefix given at install time.
add_test(NAME Install.IsReadableByAll
  COMMAND "${CMAKE_COMMAND}" "-DBUILD_DIR=${PROJECT_BINARY_DIR}" "-DPREFIX=${CMAKE_INSTALL_PREFIX}"
          "-DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/install" "-DPROGRAM=$<TARGET_FILE_NAME:ostrafel>"
          -P "${CMAKE_CURRENT_SOURCE_DIR}/install_modes.cmake")
set_tests_properties(Install.IsReadableByAll PROPERTIES TIMEOUT 60)
