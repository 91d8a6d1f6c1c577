# A Debian architecture's toolchain file: it builds for the row of
# architectures.txt named as this file (cmake --toolchain toolchains/armhf.cmake).
get_filename_component(arch "${CMAKE_CURRENT_LIST_FILE}" NAME_WE)
include("${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake")
