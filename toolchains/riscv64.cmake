# Builds for Debian's riscv64: cmake -B build-riscv64 --toolchain toolchains/riscv64.cmake
set(triplet riscv64-linux-gnu)
set(processor riscv64)
set(qemu_cpu riscv64)
include("${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake")
