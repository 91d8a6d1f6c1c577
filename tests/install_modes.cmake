# Installs the build tree BUILD_DIR, with the prefix PREFIX, into a folder of
# WORK_DIR (as DESTDIR) under the umask 077, and checks that what it made is
# readable by all, as a package's files are: folders 755, files 644, the
# program PROGRAM (a file name) 755; and that a folder that was there before,
# PREFIX/share, keeps a mode of its own.
set(root "${WORK_DIR}/root")
set(prefix "${root}${PREFIX}")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${prefix}/share")
file(CHMOD "${prefix}/share" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE)

# The component's own manifest leaves install_manifest.txt, a real
# install's, alone.
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${root}"
          sh -c [[umask 077 && exec "$@"]] sh "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --component Unspecified
  RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${log}")
endif()

execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C find "${prefix}" -mindepth 1 -printf "%m %y %P\\n"
  RESULT_VARIABLE status OUTPUT_VARIABLE listing ERROR_VARIABLE error)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "find failed (${status}): ${error}")
endif()
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" entries "${listing}")

set(wrong "")
set(found_program OFF)
foreach(entry IN LISTS entries)
  string(REGEX MATCH "^([0-7]+) (.) (.*)$" entry "${entry}")
  set(mode "${CMAKE_MATCH_1}")
  set(type "${CMAKE_MATCH_2}")
  set(path "${CMAKE_MATCH_3}")
  get_filename_component(name "${path}" NAME)
  if(path STREQUAL "share")
    set(expected 750)
  elseif(type STREQUAL "d")
    set(expected 755)
  elseif(type STREQUAL "f" AND name STREQUAL PROGRAM)
    set(expected 755)
    set(found_program ON)
  elseif(type STREQUAL "f")
    set(expected 644)
  else()
    set(expected "a folder or a file")
  endif()
  if(NOT mode STREQUAL expected)
    string(APPEND wrong "\n  ${path}: ${mode}, not ${expected}")
  endif()
endforeach()
if(NOT found_program)
  message(FATAL_ERROR "No program ${PROGRAM} was installed into ${prefix}:\n${listing}")
endif()
if(NOT wrong STREQUAL "")
  message(FATAL_ERROR "Installed under umask 077 into ${prefix}, with modes that are not a package's:${wrong}")
endif()
message(STATUS "Installed into ${prefix}:\n${listing}")
