# Installs the program, its manual page and its texts, and makes the Windows
# zip from a Windows build tree (cpack -G ZIP): one folder to unpack and
# double-click in. The Debian package is made from debian/ by Debian's tools.
include(GNUInstallDirs)

if(WIN32)
  # The zip holds one folder, ostrafel-VERSION-win64, with the program and
  # its texts side by side, their lines ended as Windows ends them.
  foreach(text README.md LICENSE)
    file(READ "${PROJECT_SOURCE_DIR}/${text}" content)
    string(REPLACE "\n" "\r\n" content "${content}")
    get_filename_component(stem "${text}" NAME_WE)
    file(WRITE "${PROJECT_BINARY_DIR}/${stem}.txt" "${content}")
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/README.md" "${PROJECT_SOURCE_DIR}/LICENSE")
  install(TARGETS ostrafel RUNTIME DESTINATION .)
  install(FILES "${PROJECT_BINARY_DIR}/README.txt" "${PROJECT_BINARY_DIR}/LICENSE.txt" DESTINATION .)
  set(CPACK_PACKAGE_NAME ostrafel)
  set(CPACK_PACKAGE_VENDOR "Ostrafel developers")
  set(CPACK_STRIP_FILES ON)
  set(CPACK_GENERATOR ZIP)
  include(CPack)
  return()
endif()

set(OSTRAFEL_INSTALL_PROGRAM_DIR "${CMAKE_INSTALL_BINDIR}" CACHE STRING
  "Folder under the prefix that the program is installed in (Debian's package: games)")
install(TARGETS ostrafel RUNTIME DESTINATION "${OSTRAFEL_INSTALL_PROGRAM_DIR}")
install(FILES "${OSTRAFEL_MAN_PAGE}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
install(FILES README.md LICENSE DESTINATION "${CMAKE_INSTALL_DOCDIR}")
