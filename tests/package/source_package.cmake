# Checks that Debian's source package made from a tree that has been built
# in holds the source alone, whatever the source folder is called, and the
# same bytes whatever the umask that the tree was checked out under. It
# copies the source in SOURCE_DIR once below WORK_DIR, as it is at that
# moment (a file of it may be growing meanwhile, as a log of this suite's
# run does), and makes from that one copy the trees that it checks: one in
# a folder named ostrafel for each umask of a checkout, 022 and 002, and
# with 022 one in each folder that a user may name as a build tree is named
# (build, build-2027, cmake-build-release). It puts beside the source in
# each the build trees that a user may have there (the README's build/, a
# preset's build-NAME, an IDE's cmake-build-NAME), logs and transcripts,
# and makes the source package of each with dpkg-buildpackage, which must
# leave their modes as they were. In another tree of the snapshot, a
# private note and folder beside the source stop the build, which names
# them and leaves them as they were.
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -P source_package.cmake
cmake_minimum_required(VERSION 3.20)

include("${CMAKE_CURRENT_LIST_DIR}/../skip_without.cmake")
skip_without(dpkg-dev dpkg-buildpackage)
skip_without(debhelper dh)

include("${CMAKE_CURRENT_LIST_DIR}/../lines_of.cmake")

# What is copied: git's files where SOURCE_DIR is a checkout (what it
# ignores, such as CI's logs, is no source), and otherwise every file; in
# either, none of a build tree, a folder with a CMake cache, nor a log
# (*.log), which debian/source/options keeps out of the source package.
execute_process(COMMAND git -C "${SOURCE_DIR}" rev-parse --show-toplevel
  OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status ERROR_QUIET)
string(REGEX REPLACE "([][*?])" "[\\1]" source_pattern "${SOURCE_DIR}")
if(status EQUAL 0 AND top STREQUAL SOURCE_DIR)
  lines_of(files git -C "${SOURCE_DIR}" -c core.quotePath=false
    ls-files --cached --others --exclude-standard)
else()
  file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${source_pattern}/*")
endif()
file(GLOB_RECURSE caches RELATIVE "${SOURCE_DIR}" "${source_pattern}/*/CMakeCache.txt")
set(trees .git)
foreach(cache IN LISTS caches)
  get_filename_component(tree "${cache}" DIRECTORY)
  list(APPEND trees "${tree}")
endforeach()
set(copied "")
foreach(file IN LISTS files)
  set(in_tree OFF)
  foreach(tree IN LISTS trees)
    string(FIND "${file}" "${tree}/" at)
    if(at EQUAL 0)
      set(in_tree ON)
    endif()
  endforeach()
  # A file deleted but not yet committed is no longer in the source.
  if(NOT in_tree AND NOT file MATCHES "\\.log$" AND EXISTS "${SOURCE_DIR}/${file}")
    list(APPEND copied "${file}")
  endif()
endforeach()

# A checkout gives its files 0666 and its programs and folders 0777, less
# the umask.
set(modes_022 "go=u,go-w")
set(modes_002 "go=u,o-w")
file(REMOVE_RECURSE "${WORK_DIR}")
set(snapshot "${WORK_DIR}/snapshot")
foreach(file IN LISTS copied)
  get_filename_component(folder "${snapshot}/${file}" DIRECTORY)
  file(COPY "${SOURCE_DIR}/${file}" DESTINATION "${folder}")
endforeach()

# Makes TREE a copy of the snapshot with the modes of a checkout under UMASK.
function(check_out tree umask)
  file(COPY "${snapshot}/" DESTINATION "${tree}")
  execute_process(COMMAND chmod -R "u+rw,${modes_${umask}}" "${tree}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "chmod failed (${status}) on ${tree}")
  endif()
endfunction()

# Gives each of the files in TREE, given as PATH:MODE, its MODE.
function(set_modes tree)
  foreach(entry IN LISTS ARGN)
    string(REPLACE ":" ";" entry "${entry}")
    list(GET entry 0 path)
    list(GET entry 1 mode)
    execute_process(COMMAND chmod "${mode}" "${tree}/${path}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "chmod ${mode} failed (${status}) on ${tree}/${path}")
    endif()
  endforeach()
endfunction()

# Fails unless each of the files in TREE, given as PATH:MODE, has its MODE.
function(expect_modes tree)
  foreach(entry IN LISTS ARGN)
    string(REPLACE ":" ";" entry "${entry}")
    list(GET entry 0 path)
    list(GET entry 1 mode)
    execute_process(COMMAND stat -c %a "${tree}/${path}" OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT found STREQUAL mode)
      message(FATAL_ERROR "the package build in ${tree} changed the mode of ${path}, which is no file of the "
                          "source package, from ${mode} to '${found}'")
    endif()
  endforeach()
endfunction()

# Makes the source package of TREE with dpkg-buildpackage; sets STATUS and
# LOG to its exit status and all it printed.
function(build_source status_out log_out tree)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env --unset=MAKEFLAGS --unset=MFLAGS LC_ALL=C DEB_BUILD_PROFILES=nocheck
            dpkg-buildpackage -S -us -uc
    WORKING_DIRECTORY "${tree}" OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE status)
  set(${status_out} "${status}" PARENT_SCOPE)
  set(${log_out} "${log}" PARENT_SCOPE)
endfunction()

# Each tree as FOLDER:UMASK.
set(build_trees build build-gcc cmake-build-debug)
set(checked ostrafel:022 ostrafel:002 build:022 build-2027:022 cmake-build-release:022)
foreach(case IN LISTS checked)
  string(REPLACE ":" ";" case "${case}")
  list(GET case 0 folder)
  list(GET case 1 umask)
  set(tree "${WORK_DIR}/${folder}-umask-${umask}/${folder}")
  check_out("${tree}" ${umask})
  # Build trees as CMake leaves them, their caches naming the user's paths.
  foreach(build_tree IN LISTS build_trees)
    file(WRITE "${tree}/${build_tree}/CMakeCache.txt" "CMAKE_HOME_DIRECTORY:INTERNAL=/home/someone/ostrafel\n")
    file(WRITE "${tree}/${build_tree}/ostrafel" "")
  endforeach()
  # And a log beside them, as ctest ... | tee test.log leaves one, and
  # transcripts that may be being written there: nohup's, readable by its
  # owner alone, and script's. A private file in a build tree is the
  # user's too.
  file(WRITE "${tree}/test.log" "100% tests passed\n")
  file(WRITE "${tree}/nohup.out" "nohup: ignoring input\n")
  file(WRITE "${tree}/typescript" "Script started\n")
  file(WRITE "${tree}/build/key" "secret\n")
  # Each with a mode that a package's modes would change.
  set(kept nohup.out:600 typescript:664 test.log:664 build/key:600 build-gcc/ostrafel:700)
  set_modes("${tree}" ${kept})

  build_source(status log "${tree}")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-buildpackage -S in ${tree} failed (${status}):\n${log}")
  endif()
  expect_modes("${tree}" ${kept})
  string(REGEX REPLACE "([][*?])" "[\\1]" made_in "${WORK_DIR}/${folder}-umask-${umask}")
  file(GLOB tarball "${made_in}/ostrafel_*.tar.*")
  if(folder STREQUAL "ostrafel")
    set(tarball_${umask} "${tarball}")
  endif()

  # The source package holds every file of the source, and nothing else:
  # the tree as its build left it (what an earlier package build left in
  # debian/ is cleaned away) but for the build trees, logs and transcripts,
  # and for git's own files and the build's list debian/files, which
  # dpkg-source leaves out.
  string(REGEX REPLACE "([][*?])" "[\\1]" tree_pattern "${tree}")
  file(GLOB_RECURSE source RELATIVE "${tree}" "${tree_pattern}/*")
  foreach(build_tree IN LISTS build_trees)
    list(FILTER source EXCLUDE REGEX "^${build_tree}/")
  endforeach()
  list(FILTER source EXCLUDE REGEX "(^|/)\\.git[a-z]*$|^debian/files$|\\.log$|^nohup\\.out$|^typescript$")
  list(SORT source)
  lines_of(packed tar --quoting-style=literal -tf "${tarball}")
  list(FILTER packed EXCLUDE REGEX "/$")
  list(TRANSFORM packed REPLACE "^${folder}/" "")
  list(SORT packed)
  if(NOT packed STREQUAL source)
    set(extra "")
    foreach(file IN LISTS packed)
      if(NOT file IN_LIST source)
        string(APPEND extra "\n  ${file}")
      endif()
    endforeach()
    set(missing "")
    foreach(file IN LISTS source)
      if(NOT file IN_LIST packed)
        string(APPEND missing "\n  ${file}")
      endif()
    endforeach()
    message(FATAL_ERROR "${tarball}, made in a folder named ${folder}, is not the source. "
                        "What is no source:${extra}\nWhat it lacks:${missing}")
  endif()
endforeach()

# A person's private files, where the source package would hold them, stop
# the build, which names each and leaves them as they were, in a tree of
# their own.
set(tree "${WORK_DIR}/private/ostrafel")
check_out("${tree}" 022)
file(WRITE "${tree}/notes-private.txt" "my notes\n")
file(WRITE "${tree}/.secrets/key" "secret\n")
set(private notes-private.txt:600 .secrets:700 .secrets/key:600)
set_modes("${tree}" ${private})
build_source(status log "${tree}")
if(status EQUAL 0)
  message(FATAL_ERROR "dpkg-buildpackage -S in ${tree} made a source package of a private note and folder:\n${log}")
endif()
foreach(name notes-private.txt .secrets .secrets/key)
  string(FIND "${log}" "\n  ${name}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "dpkg-buildpackage -S in ${tree} failed without naming ${name}:\n${log}")
  endif()
endforeach()
expect_modes("${tree}" ${private})

file(SHA256 "${tarball_022}" sum_022)
file(SHA256 "${tarball_002}" sum_002)
if(NOT sum_022 STREQUAL sum_002)
  foreach(umask 022 002)
    lines_of(listing_${umask} tar -tvf "${tarball_${umask}}")
  endforeach()
  set(differing "")
  foreach(line IN LISTS listing_002)
    if(NOT line IN_LIST listing_022)
      string(APPEND differing "\n  ${line}")
    endif()
  endforeach()
  message(FATAL_ERROR "The source packages of checkouts under umask 022 and 002 differ: ${tarball_022} "
                      "and ${tarball_002}, which holds these entries of its own:${differing}")
endif()
message(STATUS "${tarball_022} holds the source alone, as it does made in a folder of any of these names: "
               "${checked}; and the same under umask 022 and 002")
