# Builds for Debian's s390x: cmake -B build-s390x --toolchain toolchains/s390x.cmake
set(triplet s390x-linux-gnu)
set(processor s390x)
set(qemu_cpu s390x)
include("${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake")
