# Builds for Debian's ppc64el: cmake -B build-ppc64el --toolchain toolchains/ppc64el.cmake
set(triplet powerpc64le-linux-gnu)
set(processor ppc64le)
set(qemu_cpu ppc64le)
include("${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake")
