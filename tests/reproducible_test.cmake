# Builds the Debian package three times from copies of the source in folders
# of their own, as a new user would (the README's build, less the tests, which
# the package does not hold; then cpack -G DEB), with no date in the
# environment: the second copy's files bear other times,
# the third is built under another umask. The packages must be the same
# bytes, but for the third's outer ar header, whose modes follow the umask;
# the archives inside it must be the same bytes too.
#   cmake -DCPACK=... -DSOURCE_DIR=... -DWORK_DIR=... -DCXX_COMPILER=... -P reproducible_test.cmake
include("${CMAKE_CURRENT_LIST_DIR}/make_package.cmake")
skip_without(dpkg-dev dpkg-deb dpkg-shlibdeps)
skip_without(file file)
skip_without(coreutils touch sh)

file(REMOVE_RECURSE "${WORK_DIR}")

# Makes copy NAME of the source, builds its package under UMASK and sets
# PACKAGE to it.
function(package_copy name umask)
  set(source "${WORK_DIR}/${name}/ostrafel")
  file(COPY "${SOURCE_DIR}/" DESTINATION "${source}"
       PATTERN ".git" EXCLUDE PATTERN "build" EXCLUDE PATTERN "build-*" EXCLUDE)
  if(name STREQUAL "touched")
    file(GLOB_RECURSE files "${source}/*")
    run_or_fail(touch -d "2001-02-03 04:05:06" ${files})
  endif()
  set(steps "umask ${umask}"
    "\"${CMAKE_COMMAND}\" -B build -DCMAKE_CXX_COMPILER=\"${CXX_COMPILER}\" -DBUILD_TESTING=OFF"
    "\"${CMAKE_COMMAND}\" --build build"
    "cd build" "\"${CPACK}\" -G DEB")
  list(JOIN steps " && " script)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=SOURCE_DATE_EPOCH sh -c "${script}"
    WORKING_DIRECTORY "${source}" OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "building the package in ${source} failed:\n${out}")
  endif()
  file(GLOB made "${source}/build/*.deb")
  set(PACKAGE "${made}" PARENT_SCOPE)
endfunction()

package_copy(first 022)
set(first "${PACKAGE}")
package_copy(touched 022)
set(touched "${PACKAGE}")
package_copy(umask 002)
set(other_umask "${PACKAGE}")

file(SHA256 "${first}" first_sum)
file(SHA256 "${touched}" touched_sum)
if(NOT first_sum STREQUAL touched_sum)
  message(FATAL_ERROR "two builds of one source differ: ${first} and ${touched}")
endif()

foreach(package first other_umask)
  file(MAKE_DIRECTORY "${WORK_DIR}/${package}-parts")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${${package}}"
    WORKING_DIRECTORY "${WORK_DIR}/${package}-parts" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(GLOB parts RELATIVE "${WORK_DIR}/first-parts" "${WORK_DIR}/first-parts/*")
if(NOT parts MATCHES "control\\.tar" OR NOT parts MATCHES "data\\.tar")
  message(FATAL_ERROR "no control and data archives in ${first}: ${parts}")
endif()
foreach(part IN LISTS parts)
  file(SHA256 "${WORK_DIR}/first-parts/${part}" first_sum)
  file(SHA256 "${WORK_DIR}/other_umask-parts/${part}" other_sum)
  if(NOT first_sum STREQUAL other_sum)
    message(FATAL_ERROR "${part} differs between builds under umask 022 and 002")
  endif()
endforeach()
message(STATUS "three builds, one package: ${first}")
