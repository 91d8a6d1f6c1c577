# Installs the program, its manual page and its texts, and makes the Windows
# zip from a Windows build tree (cpack -G ZIP): one folder to unpack and
# double-click in. The Debian package is made from debian/ by Debian's tools.
include(GNUInstallDirs)

if(WIN32)
  # The zip holds one folder, ostrafel-VERSION-win64, with the program and
  # its texts side by side, their lines ended as Windows ends them: the
  # players' README and the licence, as every install ships them.
  foreach(text "${OSTRAFEL_README}" "${PROJECT_SOURCE_DIR}/LICENSE")
    file(READ "${text}" content)
    string(REPLACE "\n" "\r\n" content "${content}")
    get_filename_component(stem "${text}" NAME_WE)
    file(WRITE "${PROJECT_BINARY_DIR}/${stem}.txt" "${content}")
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/LICENSE")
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
ostrafel_require_folder(OSTRAFEL_INSTALL_PROGRAM_DIR)
include("${CMAKE_CURRENT_LIST_DIR}/DesktopEntry.cmake")
set(icon_dir "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")

# The folders that the install makes are readable by all, as a package's are,
# whatever the umask of whoever installs: CMake makes them through the umask,
# CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS or not, so once the files are in
# they are opened to all for reading, keeping what else the umask allowed.
# Folders that were there keep their modes. install() gives the files their
# modes itself: 644, and 755 for the program.
set(folders "${OSTRAFEL_INSTALL_PROGRAM_DIR}" "${CMAKE_INSTALL_MANDIR}/man6" "${CMAKE_INSTALL_DOCDIR}"
    "${CMAKE_INSTALL_DATADIR}/applications" "${icon_dir}" "${CMAKE_INSTALL_DATADIR}/metainfo")
# The folders are quoted as CMake's own install rules quote them.
install(CODE "set(ostrafel_folders \"${folders}\")
include(\"${CMAKE_CURRENT_LIST_DIR}/InstallPlace.cmake\")" CODE [[
  set(ostrafel_made_folders "")
  foreach(folder IN LISTS ostrafel_folders)
    ostrafel_install_place(folder "${folder}")
    set(folder "$ENV{DESTDIR}${folder}")
    while(NOT folder STREQUAL "" AND NOT EXISTS "${folder}")
      list(APPEND ostrafel_made_folders "${folder}")
      get_filename_component(folder "${folder}" DIRECTORY)
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES ostrafel_made_folders)
]])

install(TARGETS ostrafel RUNTIME DESTINATION "${OSTRAFEL_INSTALL_PROGRAM_DIR}")
install(FILES "${OSTRAFEL_MAN_PAGE}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
install(FILES "${OSTRAFEL_README}" LICENSE DESTINATION "${CMAKE_INSTALL_DOCDIR}")
ostrafel_install_desktop_entry("${CMAKE_INSTALL_DATADIR}/applications")
install(FILES data/${OSTRAFEL_APP_ID}.svg DESTINATION "${icon_dir}")
install(FILES "${OSTRAFEL_METAINFO}" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

install(CODE [[
  if(ostrafel_made_folders)
    execute_process(COMMAND chmod go+rx -- ${ostrafel_made_folders} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "chmod go+rx failed on the folders of the install: ${ostrafel_made_folders}")
    endif()
  endif()
]])
