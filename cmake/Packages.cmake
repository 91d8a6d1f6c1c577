# Installs the program, and makes its packages from a build tree:
#   cpack -G DEB   on Linux, a Debian package laid out as Debian Policy asks;
#   cpack -G ZIP   for Windows, one folder to unpack and double-click in.
include(GNUInstallDirs)

# Folders get these modes whatever the umask, so that an install, and a
# package made from one, are the same wherever they are made.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_PACKAGE_NAME ostrafel)
set(CPACK_PACKAGE_VENDOR "Ostrafel developers")
set(CPACK_PACKAGE_CONTACT "${OSTRAFEL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  "${PROJECT_SOURCE_DIR}/README.md" "${PROJECT_SOURCE_DIR}/LICENSE")

# Read by cpack: the package's files bear the source's date, not the clock's,
# unless the builder sets one.
file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake" CONTENT [[
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} "@OSTRAFEL_SOURCE_DATE_EPOCH@")
endif()
]] @ONLY)
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake")

if(WIN32)
  # The zip holds one folder, ostrafel-VERSION-win64, with the program and
  # its texts side by side, their lines ended as Windows ends them.
  foreach(text README.md LICENSE)
    file(READ "${PROJECT_SOURCE_DIR}/${text}" content)
    string(REPLACE "\n" "\r\n" content "${content}")
    get_filename_component(stem "${text}" NAME_WE)
    file(WRITE "${PROJECT_BINARY_DIR}/${stem}.txt" "${content}")
  endforeach()
  install(TARGETS ostrafel RUNTIME DESTINATION .)
  install(FILES "${PROJECT_BINARY_DIR}/README.txt" "${PROJECT_BINARY_DIR}/LICENSE.txt" DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  include(CPack)
  return()
endif()

# What every install holds.
install(FILES "${OSTRAFEL_INSTALLED_MAN_PAGE}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
install(FILES README.md DESTINATION "${CMAKE_INSTALL_DOCDIR}")

# cmake --install: the program where a user's PATH looks, and the licence.
set(OSTRAFEL_INSTALL_PROGRAM_DIR "${CMAKE_INSTALL_BINDIR}" CACHE STRING
  "Folder under the prefix that cmake --install puts the program in; the Debian package puts it in games")
install(TARGETS ostrafel RUNTIME DESTINATION "${OSTRAFEL_INSTALL_PROGRAM_DIR}" COMPONENT user)
install(FILES LICENSE DESTINATION "${CMAKE_INSTALL_DOCDIR}" COMPONENT user)

# The Debian package, only: a game goes in /usr/games, stripped as Debian
# strips, with its licence as a copyright file and a changelog.
set(package_program_dir games)
install(TARGETS ostrafel RUNTIME DESTINATION "${package_program_dir}" COMPONENT debian EXCLUDE_FROM_ALL)
install(CODE "execute_process(
    COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${package_program_dir}/ostrafel\"
    COMMAND_ERROR_IS_FATAL ANY)"
  COMPONENT debian EXCLUDE_FROM_ALL)

# Debian's machine-readable copyright: the licence's own terms, under the
# name Debian gives MIT's (Expat), each line indented, blank ones as " .".
file(READ LICENSE license)
if(NOT license MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.+)$")
  message(FATAL_ERROR "LICENSE has no line 'Copyright (c) ...' followed by the terms")
endif()
set(OSTRAFEL_COPYRIGHT_HOLDER "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" terms)
string(REPLACE "\n" "\n " terms " ${terms}")
string(REPLACE "\n \n" "\n .\n" OSTRAFEL_LICENSE_TERMS "${terms}")
configure_file(packaging/copyright.in "${PROJECT_BINARY_DIR}/copyright" @ONLY)

# Copied into the build tree, where gzip writes its compressed copy.
configure_file(packaging/changelog "${PROJECT_BINARY_DIR}/changelog" COPYONLY)
ostrafel_gzip(changelog_gz "${PROJECT_BINARY_DIR}/changelog")
install(FILES "${PROJECT_BINARY_DIR}/copyright" "${changelog_gz}"
  DESTINATION "${CMAKE_INSTALL_DOCDIR}" COMPONENT debian EXCLUDE_FROM_ALL)

# cpack would escape the description file's text for XML, so it is read here.
configure_file(packaging/description.txt.in "${PROJECT_BINARY_DIR}/description.txt" @ONLY)
set(CPACK_PACKAGE_DESCRIPTION_FILE "${PROJECT_BINARY_DIR}/description.txt")
file(READ "${CPACK_PACKAGE_DESCRIPTION_FILE}" CPACK_PACKAGE_DESCRIPTION)
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${PROJECT_BINARY_DIR};ostrafel;Unspecified;/"
  "${PROJECT_BINARY_DIR};ostrafel;debian;/")
# The package is native (version 0.1, no Debian revision): its makers are
# the program's, so its changelog is changelog.gz.
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${OSTRAFEL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${OSTRAFEL_SITE_HOST}")
include(CPack)
