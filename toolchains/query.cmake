# Answers what CI asks of architectures.txt, on standard output, so that
# nothing else reads the table:
#   cmake -DRELEASE=12 [-DEXCEPT=i386] -P toolchains/query.cmake
#     the Debian names of the rows that hold on Debian 12 (RELEASE empty:
#     testing and unstable, which hold every row), but EXCEPT's, as a list
#     with ";" between them
#   cmake -DARCHITECTURE=arm64 -DFACT=qemu_cpu -P toolchains/query.cmake
#     one fact of that row, as ostrafel_architecture names them
#   cmake -DBUILT_UNDER_QEMU=ON -P toolchains/query.cmake
#     a line "ARCH RELEASE..." for each row that Debian builds on some
#     release and that this machine runs only under qemu-user: its name and
#     the releases of its column "releases"
cmake_minimum_required(VERSION 3.20)
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/Architectures.cmake")

if(DEFINED ARCHITECTURE)
  ostrafel_architecture("${ARCHITECTURE}")
  if(NOT FACT IN_LIST ostrafel_architecture_facts)
    list(JOIN ostrafel_architecture_facts " " known)
    message(FATAL_ERROR "FACT is '${FACT}'; it takes any of: ${known}")
  endif()
  set(answer "${${FACT}}")
elseif(DEFINED RELEASE)
  if(NOT RELEASE MATCHES "^[0-9]*$")
    message(FATAL_ERROR "RELEASE is '${RELEASE}': a Debian release's number, or empty for testing and unstable")
  endif()
  set(ostrafel_release "${RELEASE}")
  ostrafel_architectures_here(answer)
  if(EXCEPT)
    list(REMOVE_ITEM answer ${EXCEPT})
  endif()
elseif(BUILT_UNDER_QEMU)
  ostrafel_architectures(all)
  set(lines "")
  foreach(arch IN LISTS all)
    ostrafel_architecture(${arch})
    if(releases AND NOT runs_as_it_is)
      list(JOIN releases " " releases)
      string(APPEND lines "${arch} ${releases}\n")
    endif()
  endforeach()
  string(STRIP "${lines}" answer)
else()
  message(FATAL_ERROR "Ask for -DRELEASE=NUMBER, -DARCHITECTURE=NAME -DFACT=NAME, or -DBUILT_UNDER_QEMU=ON")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${answer}")
