# Builds for Debian's armel: cmake -B build-armel --toolchain toolchains/armel.cmake
set(triplet arm-linux-gnueabi)
set(processor arm)
set(qemu_cpu arm)
include("${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake")
