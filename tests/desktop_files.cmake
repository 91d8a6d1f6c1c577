# Checks the desktop entry, the icon and the AppStream metadata as the
# install lays them out. CHECK says which part this run does:
#   install   installs the build tree BUILD_DIR into WORK_DIR/root (as
#             DESTDIR) with its prefix PREFIX; the other checks judge that
#   entry     desktop-file-validate passes the entry
#   metainfo  appstreamcli validate --pedantic --no-net passes the metadata
#   links     the entry starts the installed program PROGRAM (a path under
#             the prefix) in a terminal, with an installed icon, and the
#             metadata launches that entry and provides that program
#   exec      the entry's Exec value is valid for any install path, from a
#             table of awkward ones
#   compose   appstreamcli compose makes of the install, as a software
#             centre's catalog, a component with the icon cached in 48, 64
#             and 128 pixels, filed under Game
#   cmake -DCHECK=... -DWORK_DIR=... [-DBUILD_DIR=... -DPREFIX=... -DPROGRAM=...] -P desktop_files.cmake
cmake_minimum_required(VERSION 3.20)
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/DesktopEntry.cmake")
set(root "${WORK_DIR}/root")
set(share "${root}${PREFIX}/share")
set(entry "${share}/applications/${OSTRAFEL_APP_ID}.desktop")
set(metainfo "${share}/metainfo/${OSTRAFEL_APP_ID}.metainfo.xml")

include("${CMAKE_CURRENT_LIST_DIR}/skip_without.cmake")

# Runs a validator in the C locale on FILE; it passes FILE only by printing
# nothing, as desktop-file-validate does, or only what REMARKS (a regular
# expression, unless empty) match.
function(validate file remarks)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C ${ARGN} "${file}"
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  set(rest "${out}${err}")
  if(NOT remarks STREQUAL "")
    string(REGEX REPLACE "${remarks}" "" rest "${rest}")
  endif()
  if(NOT status EQUAL 0 OR NOT rest STREQUAL "")
    message(FATAL_ERROR "${ARGN} (status ${status}) does not pass ${file}:\n${out}${err}")
  endif()
  message(STATUS "${ARGN} passes ${file}:\n${out}${err}")
endfunction()

# Sets OUT to the value of KEY in the [Desktop Entry] group of the entry.
function(entry_value out key)
  file(STRINGS "${entry}" lines REGEX "^${key}=")
  list(LENGTH lines count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "${entry} has ${count} lines for ${key}, not one")
  endif()
  string(REGEX REPLACE "^${key}=" "" value "${lines}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

if(CHECK STREQUAL "install")
  file(REMOVE_RECURSE "${root}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${root}" "${CMAKE_COMMAND}" --install "${BUILD_DIR}"
            --component Unspecified
    RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${status}):\n${log}")
  endif()

elseif(CHECK STREQUAL "entry")
  skip_without(desktop-file-utils desktop-file-validate)
  validate("${entry}" "" "${found_desktop-file-validate}")

elseif(CHECK STREQUAL "metainfo")
  skip_without(appstream appstreamcli)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C "${found_appstreamcli}" --version OUTPUT_VARIABLE version)
  # Its closing line, and before AppStream 1.0, which brought the tag that
  # names the developers, its note that it does not know that tag.
  set(remarks "\n?[^\n]* Validation was successful[.:][^\n]*\n$")
  if(version MATCHES "version: 0\\.")
    set(remarks "^(I: ${OSTRAFEL_APP_ID}:[0-9]+: unknown-tag developer\n\n)?${remarks}")
  else()
    set(remarks "^${remarks}")
  endif()
  validate("${metainfo}" "${remarks}" "${found_appstreamcli}" validate --pedantic --no-net)

elseif(CHECK STREQUAL "links")
  entry_value(exec Exec)
  ostrafel_desktop_exec_argument(expected "${PROGRAM}")
  if(NOT exec STREQUAL expected OR NOT EXISTS "${root}${PROGRAM}")
    message(FATAL_ERROR "${entry} starts '${exec}', not the installed ${PROGRAM}")
  endif()
  entry_value(terminal Terminal)
  if(NOT terminal STREQUAL "true")
    message(FATAL_ERROR "${entry} starts the program outside a terminal (Terminal=${terminal})")
  endif()
  entry_value(icon Icon)
  if(NOT EXISTS "${share}/icons/hicolor/scalable/apps/${icon}.svg")
    message(FATAL_ERROR "${entry} shows the icon '${icon}', which the install has no SVG of")
  endif()
  file(READ "${metainfo}" metadata)
  get_filename_component(program_name "${PROGRAM}" NAME)
  foreach(element "<launchable type=\"desktop-id\">${OSTRAFEL_APP_ID}.desktop</launchable>" "<binary>${program_name}</binary>")
    string(FIND "${metadata}" "${element}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${metainfo} has no ${element}")
    endif()
  endforeach()

elseif(CHECK STREQUAL "exec")
  skip_without(desktop-file-utils desktop-file-validate)
  file(MAKE_DIRECTORY "${WORK_DIR}")
  foreach(path "/usr/games/ostrafel" "/opt/my games/ostrafel" "/home/jo's/\"$HOME\"/ostrafel"
               "/srv/back\\slash/ostrafel" "/srv/100%/ostrafel" "/srv/`id`;(x)/ostrafel" "/home/josé/ostrafel")
    ostrafel_desktop_exec_argument(exec "${path}")
    set(file "${WORK_DIR}/exec.desktop")
    file(WRITE "${file}" "[Desktop Entry]\nType=Application\nName=Ostrafel\nExec=${exec}\n")
    validate("${file}" "" "${found_desktop-file-validate}")
  endforeach()

elseif(CHECK STREQUAL "compose")
  skip_without(appstream appstreamcli)
  # appstreamcli runs its composer, a package of its own, from there.
  skip_without(appstream-compose appstreamcli-compose /usr/libexec)
  set(result "${WORK_DIR}/compose")
  file(REMOVE_RECURSE "${result}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C "${found_appstreamcli}" compose --no-net --print-report=full
            "--prefix=${PREFIX}" --origin=ostrafel "--result-root=${result}" "${root}"
    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
  # Its report wraps its lines.
  if(NOT status EQUAL 0 AND out MATCHES "Unrecognized[ \n]+image[ \n]+file[ \n]+format")
    message(STATUS "SKIPPED: the composer cannot read the SVG icon without gdk-pixbuf's loader (Debian: librsvg2-common):\n${out}")
    return()
  elseif(NOT status EQUAL 0)
    message(FATAL_ERROR "appstreamcli compose failed (${status}) on the install:\n${out}")
  endif()
  set(catalog "${result}${PREFIX}/share/swcatalog")
  execute_process(COMMAND gzip -dc "${catalog}/xml/ostrafel.xml.gz" OUTPUT_VARIABLE components RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT components MATCHES "<id>${OSTRAFEL_APP_ID}</id>")
    message(FATAL_ERROR "appstreamcli compose made no component ${OSTRAFEL_APP_ID} of the install:\n${out}${components}")
  endif()
  set(missing)
  foreach(size 48 64 128)
    if(NOT components MATCHES "<icon type=\"cached\" width=\"${size}\" height=\"${size}\">([^<]+)</icon>"
       OR NOT EXISTS "${catalog}/icons/ostrafel/${size}x${size}/${CMAKE_MATCH_1}")
      list(APPEND missing "a cached icon of ${size} pixels")
    endif()
  endforeach()
  string(REGEX MATCH "<categories>.*</categories>" categories "${components}")
  if(NOT categories MATCHES "<category>Game</category>")
    list(APPEND missing "the category Game")
  endif()
  if(missing)
    list(JOIN missing ", " missing)
    message(FATAL_ERROR "appstreamcli compose made of the install a component without ${missing}:\n${components}")
  endif()
  message(STATUS "appstreamcli compose made of the install:\n${components}")

else()
  message(FATAL_ERROR "CHECK is '${CHECK}': it must be install, entry, metainfo, links, exec or compose")
endif()
