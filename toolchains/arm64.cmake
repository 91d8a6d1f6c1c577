# Builds for Debian's arm64: cmake -B build-arm64 --toolchain toolchains/arm64.cmake
set(triplet aarch64-linux-gnu)
set(processor aarch64)
set(qemu_cpu aarch64)
include("${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake")
