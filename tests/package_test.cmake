# Builds the Debian package from BUILD_DIR into WORK_DIR, checks what it holds,
# unpacks it and runs the program from it.
#   cmake -DCPACK=... -DBUILD_DIR=... -DWORK_DIR=... -DVERSION=... -DRATE=... -DCOUNT=...
#         -P package_test.cmake
foreach(tool dpkg-deb dpkg dpkg-shlibdeps)
  find_program(found_${tool} ${tool})
  if(NOT found_${tool})
    message(STATUS "SKIPPED: ${tool} is missing (Debian: dpkg-dev)")
    return()
  endif()
endforeach()

function(run_or_fail)
  execute_process(COMMAND ${ARGV} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGV} failed (${status}):\n${out}\n${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
run_or_fail("${CPACK}" -G DEB --config "${BUILD_DIR}/CPackConfig.cmake" -B "${WORK_DIR}")
file(GLOB packages "${WORK_DIR}/*.deb")
list(LENGTH packages package_count)
if(NOT package_count EQUAL 1)
  message(FATAL_ERROR "not one package in ${WORK_DIR}: ${packages}")
endif()
get_filename_component(file_name "${packages}" NAME)
string(REPLACE "." "\\." version_pattern "${VERSION}")
if(NOT file_name MATCHES "^ostrafel_${version_pattern}-1_[a-z0-9]+\\.deb$")
  message(FATAL_ERROR "the package file is named '${file_name}', not ostrafel_${VERSION}-1_ARCH.deb")
endif()

run_or_fail(dpkg-deb --show "--showformat=\${Package}|\${Section}|\${Depends}|\${Maintainer}" "${packages}")
if(NOT output MATCHES "^ostrafel\\|games\\|(.*libc6.*)\\|.+<.+@.+>$")
  message(FATAL_ERROR "the package's control fields are '${output}'")
endif()

run_or_fail(dpkg-deb --contents "${packages}")
foreach(path ./usr/bin/ostrafel ./usr/share/man/man6/ostrafel.6.gz
             ./usr/share/doc/ostrafel/README.md ./usr/share/doc/ostrafel/LICENSE)
  string(FIND "${output}" " ${path}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the package holds no ${path}:\n${output}")
  endif()
endforeach()

run_or_fail(dpkg -x "${packages}" "${WORK_DIR}/root")
set(PROGRAM "${WORK_DIR}/root/usr/bin/ostrafel")
set(EMULATOR "")
set(LINE_END LF)
include("${CMAKE_CURRENT_LIST_DIR}/check_report.cmake")
