# Cross-builds the program for 64-bit Windows with Debian's MinGW-w64
# (package g++-mingw-w64-x86-64): cmake -B build-windows --toolchain toolchains/windows.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triplet x86_64-w64-mingw32)
find_program(CMAKE_CXX_COMPILER NAMES ${triplet}-g++ ${triplet}-g++-posix ${triplet}-g++-win32 REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${triplet}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests of the Windows build run it under Wine, where there is one.
find_program(OSTRAFEL_WINE NAMES wine wine64)
if(OSTRAFEL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${OSTRAFEL_WINE}")
endif()
