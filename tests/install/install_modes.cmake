# Installs the build tree BUILD_DIR into a folder of WORK_DIR under the
# umask 077: with the tree's prefix PREFIX and with a relative one (cmake
# --install --prefix stage), which CMake takes from the folder the install
# runs in, each under DESTDIR; and with another absolute prefix, as a user
# installs into a folder of their own (--prefix ~/.local). Checks that each
# lands where CMake places it, readable by all as a package's files are:
# folders 755, files 644, the program PROGRAM (a file name) 755; and that a
# folder that was there before, PREFIX/share, keeps a mode of its own.
include("${CMAKE_CURRENT_LIST_DIR}/../lines_of.cmake")

file(REMOVE_RECURSE "${WORK_DIR}")
foreach(case absolute relative elsewhere)
  set(root "${WORK_DIR}/${case}/root")
  set(run_dir "${WORK_DIR}/${case}/run")
  file(MAKE_DIRECTORY "${run_dir}")
  if(case STREQUAL "relative")
    set(prefix_option --prefix stage)
    # The folder as the install sees it, through any link.
    file(REAL_PATH "${run_dir}" real_run_dir)
    set(prefix "${root}${real_run_dir}/stage")
  elseif(case STREQUAL "elsewhere")
    set(root "")
    set(prefix "${WORK_DIR}/${case}/home of José/.local")
    set(prefix_option --prefix "${prefix}")
  else()
    set(prefix_option "")
    set(prefix "${root}${PREFIX}")
  endif()
  file(MAKE_DIRECTORY "${prefix}/share")
  file(CHMOD "${prefix}/share" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE)

  # The component's own manifest leaves install_manifest.txt, a real
  # install's, alone.
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${root}"
            sh -c [[umask 077 && exec "$@"]] sh "${CMAKE_COMMAND}" --install "${BUILD_DIR}" ${prefix_option}
            --component Unspecified
    WORKING_DIRECTORY "${run_dir}" RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install ${prefix_option} failed (${status}):\n${log}")
  endif()

  lines_of(entries find "${prefix}" -mindepth 1 -printf "%m %y %P\\n")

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
    message(FATAL_ERROR "No program ${PROGRAM} was installed ${prefix_option} into ${prefix}:\n${listing}")
  endif()
  if(NOT wrong STREQUAL "")
    message(FATAL_ERROR "Installed under umask 077 into ${prefix}, with modes that are not a package's:${wrong}")
  endif()
  message(STATUS "Installed into ${prefix}:\n${listing}")
endforeach()
