# Shared by the toolchain files named after Debian architectures: builds with
# Debian's cross compiler for TRIPLET (package g++-TRIPLET) and runs what it
# builds with qemu-QEMU_CPU (qemu-user; from Debian 13 on it has no -static
# names) or qemu-QEMU_CPU-static (qemu-user-static), started
# explicitly, since binfmt_misc may not be set up. Each file sets:
#   triplet    the GNU triplet, as in /usr/<triplet>
#   processor  CMAKE_SYSTEM_PROCESSOR
#   qemu_cpu   the emulator's name for the processor
find_program(OSTRAFEL_CROSS_CXX NAMES ${triplet}-g++ ${triplet}-g++-12)
if(NOT OSTRAFEL_CROSS_CXX)
  message(FATAL_ERROR "${triplet}-g++ is missing (Debian: g++-${triplet})")
endif()
set(CMAKE_CXX_COMPILER "${OSTRAFEL_CROSS_CXX}")

# A 32-bit x86 program runs as it is on 64-bit x86 (with Debian's
# libc6-i386), so such a build is not a cross build there.
if(processor STREQUAL "i686" AND CMAKE_HOST_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  return()
endif()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${processor})
set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(OSTRAFEL_QEMU NAMES qemu-${qemu_cpu} qemu-${qemu_cpu}-static)
if(OSTRAFEL_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${OSTRAFEL_QEMU};-L;/usr/${triplet}")
endif()
