# Builds for Debian's mips64el: cmake -B build-mips64el --toolchain toolchains/mips64el.cmake
set(triplet mips64el-linux-gnuabi64)
set(processor mips64)
set(qemu_cpu mips64el)
include("${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake")
