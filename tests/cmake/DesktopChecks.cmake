# The desktop entry, the icon and the AppStream metadata, installed into
# folders of the tests' own, with prefixes given at install time, and judged
# there by Debian's validators and by what they point at.
set(desktop_check "${CMAKE_COMMAND}" "-DBUILD_DIR=${PROJECT_BINARY_DIR}" "-DPREFIX=${CMAKE_INSTALL_PREFIX}"
    "-DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/desktop" "-DPROGRAM_DIR=${OSTRAFEL_INSTALL_PROGRAM_DIR}")
foreach(check install entry metainfo links exec compose)
  add_test(NAME Desktop.${check} COMMAND ${desktop_check} -DCHECK=${check} -P "${CMAKE_CURRENT_SOURCE_DIR}/desktop_files.cmake")
  set_tests_properties(Desktop.${check} PROPERTIES TIMEOUT 60 SKIP_REGULAR_EXPRESSION "SKIPPED:")
endforeach()
set_tests_properties(Desktop.install PROPERTIES FIXTURES_SETUP desktop-install)
set_tests_properties(Desktop.entry Desktop.metainfo Desktop.links Desktop.compose PROPERTIES FIXTURES_REQUIRED desktop-install)
