# Makes the desktop entry and the AppStream metadata from data/, for the
# install: the entry starts the program where it is installed, the metadata
# names the release that the manual page is dated by.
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

# A test script takes the function alone.
if(CMAKE_SCRIPT_MODE_FILE)
  return()
endif()

cmake_path(ABSOLUTE_PATH OSTRAFEL_INSTALL_PROGRAM_DIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}"
  OUTPUT_VARIABLE program_dir)
set(OSTRAFEL_INSTALLED_PROGRAM "${program_dir}/ostrafel")
ostrafel_desktop_exec_argument(OSTRAFEL_DESKTOP_EXEC "${OSTRAFEL_INSTALLED_PROGRAM}")

set(OSTRAFEL_DESKTOP_ENTRY "${PROJECT_BINARY_DIR}/${OSTRAFEL_APP_ID}.desktop")
set(OSTRAFEL_METAINFO "${PROJECT_BINARY_DIR}/${OSTRAFEL_APP_ID}.metainfo.xml")
configure_file(data/${OSTRAFEL_APP_ID}.desktop.in "${OSTRAFEL_DESKTOP_ENTRY}" @ONLY)
configure_file(data/${OSTRAFEL_APP_ID}.metainfo.xml.in "${OSTRAFEL_METAINFO}" @ONLY)
