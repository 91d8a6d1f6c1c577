# Builds for Debian's armhf: cmake -B build-armhf --toolchain toolchains/armhf.cmake
set(triplet arm-linux-gnueabihf)
set(processor arm)
set(qemu_cpu arm)
include("${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake")
