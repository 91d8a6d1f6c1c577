# Builds the program for 32-bit x86 Linux on a 64-bit one, with Debian's
# g++-multilib: cmake -B build-i386 --toolchain cmake/linux-i386.cmake
# The system stays Linux, so the build can run what it makes.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_CXX_FLAGS_INIT -m32)
set(CMAKE_EXE_LINKER_FLAGS_INIT -m32)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -m32)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -m32)
