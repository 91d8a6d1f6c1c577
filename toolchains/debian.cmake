# Builds for the row of architectures.txt that the cache variable
# OSTRAFEL_DEBIAN_ARCHITECTURE names, with Debian's cross compiler, and runs
# what it builds with qemu-user where this machine cannot run it as it is:
#   cmake -B build-armhf --toolchain toolchains/debian.cmake -DOSTRAFEL_DEBIAN_ARCHITECTURE=armhf
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/Architectures.cmake")
if(NOT OSTRAFEL_DEBIAN_ARCHITECTURE)
  ostrafel_architectures(known)
  list(JOIN known " " known)
  message(FATAL_ERROR "Name the Debian architecture to build for: -DOSTRAFEL_DEBIAN_ARCHITECTURE=NAME, one of: ${known}")
endif()
# The projects of try_compile read this file again, without this build's cache.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES OSTRAFEL_DEBIAN_ARCHITECTURE)

ostrafel_find_architecture_tools("${OSTRAFEL_DEBIAN_ARCHITECTURE}")
if(NOT cross_cxx)
  message(FATAL_ERROR "${triplet}-g++ is missing (Debian: ${compiler_package})")
endif()
set(CMAKE_CXX_COMPILER "${cross_cxx}")
if(runs_as_it_is)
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
