# Shared by the toolchain files named after Debian architectures, which set
# arch to their name: builds for that row of architectures.txt with Debian's
# cross compiler, and runs what it builds with qemu-user.
include("${CMAKE_CURRENT_LIST_DIR}/architectures.cmake")
ostrafel_find_architecture_tools(${arch})
if(NOT cross_cxx)
  message(FATAL_ERROR "${triplet}-g++ is missing (Debian: ${compiler_package})")
endif()
set(CMAKE_CXX_COMPILER "${cross_cxx}")
if(NOT cross_build)
  return()
endif()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${processor})
set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(cross_emulator)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${cross_emulator}")
endif()
