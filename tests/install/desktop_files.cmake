# Checks the desktop entry, the icon and the AppStream metadata as the
# install lays them out. CHECK says which part this run does:
#   install   installs the build tree BUILD_DIR, configured with the prefix
#             PREFIX, in each way of the table below, each into a folder of
#             WORK_DIR; the other checks judge those
#   entry     desktop-file-validate passes the entry
#   metainfo  appstreamcli validate --pedantic --no-net passes the metadata
#   links     each install's entry starts the program that the install put
#             in PROGRAM_DIR (a folder under the prefix, or absolute), in a
#             terminal, with an installed icon, and the metadata launches
#             that entry and provides that program
#   exec      the entry's Exec value is valid for any install path, from a
#             table of awkward ones
#   compose   appstreamcli compose makes of the install, as a software
#             centre's catalog, a component with the icon cached in 48, 64
#             and 128 pixels, filed under Game
#   launch    GLib's launcher starts the entry of the install into a home
#             folder in a terminal, under an X server of its own
#             (desktop_launch.sh), whose screen shows the report for
#             VERSION, RATE and COUNT; Enter closes it; each wait takes at
#             most 10 seconds times TIME_FACTOR
#   cmake -DCHECK=... -DWORK_DIR=... [-DBUILD_DIR=... -DPREFIX=... -DPROGRAM_DIR=...]
#         [-DVERSION=... -DRATE=... -DCOUNT=... -DTIME_FACTOR=...] -P desktop_files.cmake
cmake_minimum_required(VERSION 3.20)
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/DesktopEntry.cmake")

# The installs, each as NAME|UNDER|PREFIX: UNDER is DESTDIR for one under
# DESTDIR and - for one without, PREFIX what cmake --install --prefix is
# given (none: the tree's own). Each runs in WORK_DIR/NAME/run, which a
# relative prefix is taken from. The validators judge the first, whose
# prefix has characters that an Exec value quotes or escapes.
set(installs "elsewhere|DESTDIR|/opt/100% \"other\" games of José $HOME" "home|-|${WORK_DIR}/home/.local"
             "relative|-|my games" "relative-under-destdir|DESTDIR|stage" "configured|DESTDIR|")

# Sets, for the install CASE of the table: name, run_dir, root (DESTDIR, or
# empty), prefix_option, how (those in words), program (where the entry must
# start it), share (the installed share folder, under DESTDIR), and the
# installed entry and metainfo.
macro(install_case case)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 destdir)
  list(GET fields 2 given_prefix)
  set(run_dir "${WORK_DIR}/${name}/run")
  set(root "")
  if(destdir STREQUAL "DESTDIR")
    set(root "${WORK_DIR}/${name}/root")
  endif()
  set(prefix_option "")
  set(prefix "${PREFIX}")
  set(how "with the configured prefix")
  if(NOT given_prefix STREQUAL "")
    set(prefix_option --prefix "${given_prefix}")
    set(prefix "${given_prefix}")
    set(how "with --prefix '${given_prefix}'")
  endif()
  if(NOT root STREQUAL "")
    string(APPEND how " under DESTDIR ${root}")
  endif()
  if(NOT IS_ABSOLUTE "${prefix}")
    # The folder as the install sees it, through any link.
    file(MAKE_DIRECTORY "${run_dir}")
    file(REAL_PATH "${run_dir}" real_run_dir)
    set(prefix "${real_run_dir}/${prefix}")
  endif()
  cmake_path(ABSOLUTE_PATH PROGRAM_DIR BASE_DIRECTORY "${prefix}" OUTPUT_VARIABLE program)
  set(program "${program}/ostrafel")
  set(share "${root}${prefix}/share")
  set(entry "${share}/applications/${OSTRAFEL_APP_ID}.desktop")
  set(metainfo "${share}/metainfo/${OSTRAFEL_APP_ID}.metainfo.xml")
endmacro()
list(GET installs 0 first_install)

include("${CMAKE_CURRENT_LIST_DIR}/../skip_without.cmake")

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
  file(STRINGS "${entry}" lines REGEX "^${key}=" ENCODING UTF-8)
  list(LENGTH lines count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "${entry} has ${count} lines for ${key}, not one")
  endif()
  string(REGEX REPLACE "^${key}=" "" value "${lines}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

if(CHECK STREQUAL "install")
  foreach(case IN LISTS installs)
    install_case("${case}")
    file(REMOVE_RECURSE "${WORK_DIR}/${name}")
    file(MAKE_DIRECTORY "${run_dir}")
    execute_process(
      COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${root}" "${CMAKE_COMMAND}" --install "${BUILD_DIR}"
              ${prefix_option} --component Unspecified
      WORKING_DIRECTORY "${run_dir}" RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "cmake --install ${how} failed (${status}):\n${log}")
    endif()
    # GLib's launcher cannot start a program whose path holds a percent
    # sign, which the install says (in lines that CMake wraps), and says
    # only then.
    string(REGEX MATCH "holds[ \n]+'%'" warned "${log}")
    if(program MATCHES "%" AND NOT warned)
      message(FATAL_ERROR "cmake --install ${how} puts the program at ${program} without saying "
        "that GLib's launcher cannot start it:\n${log}")
    elseif(NOT program MATCHES "%" AND warned)
      message(FATAL_ERROR "cmake --install ${how} says that GLib's launcher cannot start ${program}:\n${log}")
    endif()
  endforeach()

elseif(CHECK STREQUAL "entry")
  skip_without(desktop-file-utils desktop-file-validate)
  install_case("${first_install}")
  validate("${entry}" "" "${found_desktop-file-validate}")

elseif(CHECK STREQUAL "metainfo")
  skip_without(appstream appstreamcli)
  install_case("${first_install}")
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
  foreach(case IN LISTS installs)
    install_case("${case}")
    entry_value(exec Exec)
    ostrafel_desktop_exec_argument(expected "${program}")
    if(NOT exec STREQUAL expected OR NOT EXISTS "${root}${program}")
      message(FATAL_ERROR "${entry}, installed ${how}, starts '${exec}', not the installed ${program}")
    endif()
  endforeach()
  install_case("${first_install}")
  entry_value(terminal Terminal)
  if(NOT terminal STREQUAL "true")
    message(FATAL_ERROR "${entry} starts the program outside a terminal (Terminal=${terminal})")
  endif()
  entry_value(icon Icon)
  if(NOT EXISTS "${share}/icons/hicolor/scalable/apps/${icon}.svg")
    message(FATAL_ERROR "${entry} shows the icon '${icon}', which the install has no SVG of")
  endif()
  file(READ "${metainfo}" metadata)
  get_filename_component(program_name "${program}" NAME)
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
  # The install with the configured prefix, as a package lays it out.
  list(GET installs -1 configured_install)
  install_case("${configured_install}")
  # appstreamcli runs its composer, a package of its own, from there.
  skip_without(appstream-compose appstreamcli-compose /usr/libexec)
  set(result "${WORK_DIR}/compose")
  file(REMOVE_RECURSE "${result}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C "${found_appstreamcli}" compose --no-net --print-report=full
            "--prefix=${prefix}" --origin=ostrafel "--result-root=${result}" "${root}"
    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
  # Its report wraps its lines.
  if(NOT status EQUAL 0 AND out MATCHES "Unrecognized[ \n]+image[ \n]+file[ \n]+format")
    message(STATUS "SKIPPED: the composer cannot read the SVG icon without gdk-pixbuf's loader (Debian: librsvg2-common):\n${out}")
    return()
  elseif(NOT status EQUAL 0)
    message(FATAL_ERROR "appstreamcli compose failed (${status}) on the install:\n${out}")
  endif()
  set(catalog "${result}${prefix}/share/swcatalog")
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

elseif(CHECK STREQUAL "launch")
  set(missing "")
  foreach(tool_package Xvfb:xvfb xterm:xterm gio:libglib2.0-bin xdotool:xdotool)
    string(REPLACE ":" ";" tool_package "${tool_package}")
    list(GET tool_package 0 tool)
    find_program(found_${tool} ${tool})
    if(NOT found_${tool})
      list(APPEND missing ${tool_package})
    endif()
  endforeach()
  if(missing)
    string(REGEX REPLACE "([^;]+);([^;]+)" "\\1 (Debian: \\2)" missing "${missing}")
    list(JOIN missing ", " missing)
    message(STATUS "SKIPPED: to launch the entry as a desktop does, this check needs what is missing: ${missing}")
    return()
  endif()
  list(GET installs 1 home_install)
  install_case("${home_install}")
  if(program MATCHES "%")
    message(STATUS "SKIPPED: GLib's launcher cannot start ${program}, whose path holds '%': "
      "build in a folder whose path has none to launch it")
    return()
  endif()
  file(REAL_PATH "${program}" real_program)
  math(EXPR lines "${COUNT} + 2")
  math(EXPR limit "10 * ${TIME_FACTOR}")
  set(screen "${WORK_DIR}/launch-screen.txt")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C "XVFB=${found_Xvfb}" "XTERM=${found_xterm}" "GIO=${found_gio}"
            "XDOTOOL=${found_xdotool}" sh "${CMAKE_CURRENT_LIST_DIR}/desktop_launch.sh" "${entry}" "${real_program}"
            "${WORK_DIR}/launch" ${lines} ${limit} "${screen}"
    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${entry}, launched by GLib's launcher, did not show its report and close on Enter "
      "(status ${status}):\n${out}")
  endif()
  # The screen's rows below the report are empty, and xterm writes the
  # second cell of a wide character as U+FFFF.
  file(READ "${screen}" shown)
  string(REGEX REPLACE "\n+$" "\n" shown "${shown}")
  string(ASCII 239 191 191 wide_filler)
  string(REPLACE "${wide_filler}" "" shown "${shown}")
  message(STATUS "The terminal that GLib's launcher opened for ${entry} showed, and closed on Enter:\n${shown}")
  set(REPORT_FILE "${WORK_DIR}/launch-report.txt")
  file(WRITE "${REPORT_FILE}" "${shown}")
  include("${CMAKE_CURRENT_LIST_DIR}/../check_report.cmake")

else()
  message(FATAL_ERROR "CHECK is '${CHECK}': it must be install, entry, metainfo, links, exec, compose or launch")
endif()
