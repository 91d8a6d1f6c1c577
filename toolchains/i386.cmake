# Builds for Debian's i386: cmake -B build-i386 --toolchain toolchains/i386.cmake
set(triplet i686-linux-gnu)
set(processor i686)
set(qemu_cpu i386)
include("${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake")
