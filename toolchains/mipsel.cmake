# Builds for Debian's mipsel: cmake -B build-mipsel --toolchain toolchains/mipsel.cmake
set(triplet mipsel-linux-gnu)
set(processor mips)
set(qemu_cpu mipsel)
include("${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake")
