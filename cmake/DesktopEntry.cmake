# Makes the desktop entry and the AppStream metadata from data/, for the
# install: the metadata names the release that the manual page is dated by;
# the entry starts the program where it is installed, and so is made by the
# install, which alone knows the prefix then given.
set(OSTRAFEL_APP_ID org.example.ostrafel)

# Sets OUT to PATH as one argument of a desktop entry's Exec key: quoted when
# it holds a character that the entry's format reserves, and escaped for the
# quotes, then for the key's string value (a backslash doubled) and for its
# field codes (a percent sign doubled).
function(ostrafel_desktop_exec_argument out path)
  set(argument "${path}")
  if(argument MATCHES "[ \t\n\"'\\\\><~|&;$*?#()`]")
    string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" argument "${argument}")
    set(argument "\"${argument}\"")
  endif()
  string(REPLACE "\\" "\\\\" argument "${argument}")
  string(REPLACE "%" "%%" argument "${argument}")
  set(${out} "${argument}" PARENT_SCOPE)
endfunction()

# A script, a test's or the install's, takes the functions alone.
if(CMAKE_SCRIPT_MODE_FILE)
  return()
endif()

set(OSTRAFEL_METAINFO "${PROJECT_BINARY_DIR}/${OSTRAFEL_APP_ID}.metainfo.xml")
configure_file(data/${OSTRAFEL_APP_ID}.metainfo.xml.in "${OSTRAFEL_METAINFO}" @ONLY)

# Installs into the folder DESTINATION the desktop entry of the program
# installed into OSTRAFEL_INSTALL_PROGRAM_DIR. The install fills it in, in a
# folder of its own in the build tree, which installs running side by side
# do not share.
function(ostrafel_install_desktop_entry destination)
  # Quoted as CMake's own install rules quote paths.
  install(CODE "set(ostrafel_entry_template \"${PROJECT_SOURCE_DIR}/data/${OSTRAFEL_APP_ID}.desktop.in\")
set(ostrafel_entry_folder \"${destination}\")
set(ostrafel_program_dir \"${OSTRAFEL_INSTALL_PROGRAM_DIR}\")
set(ostrafel_entry_work_dir \"${PROJECT_BINARY_DIR}/CMakeFiles\")
include(\"${CMAKE_CURRENT_FUNCTION_LIST_DIR}/InstallPlace.cmake\")
include(\"${CMAKE_CURRENT_FUNCTION_LIST_FILE}\")" CODE [[
  ostrafel_install_place(ostrafel_program "${ostrafel_program_dir}/ostrafel")
  ostrafel_desktop_exec_argument(OSTRAFEL_DESKTOP_EXEC "${ostrafel_program}")
  # The entry is valid, but GLib looks the program up before it reads the
  # doubled sign back as one.
  if(ostrafel_program MATCHES "%")
    message(WARNING "The program goes to ${ostrafel_program}, whose path holds '%': GLib's launcher, "
      "which most desktops start menu entries with, cannot start it from the menu. "
      "Install to a folder whose path holds no '%' for the menu entry to start it.")
  endif()
  string(RANDOM LENGTH 16 ostrafel_entry_id)
  set(ostrafel_entry_work_dir "${ostrafel_entry_work_dir}/desktop-entry-${ostrafel_entry_id}")
  configure_file("${ostrafel_entry_template}" "${ostrafel_entry_work_dir}/${OSTRAFEL_APP_ID}.desktop" @ONLY)
  if(NOT IS_ABSOLUTE "${ostrafel_entry_folder}")
    set(ostrafel_entry_folder "${CMAKE_INSTALL_PREFIX}/${ostrafel_entry_folder}")
  endif()
  file(INSTALL DESTINATION "${ostrafel_entry_folder}" TYPE FILE
       FILES "${ostrafel_entry_work_dir}/${OSTRAFEL_APP_ID}.desktop")
  file(REMOVE_RECURSE "${ostrafel_entry_work_dir}")
]])
endfunction()
