# The suite also tests, for each architecture named here, a build of the
# program for it, which the build makes in a tree of its own below this
# folder with toolchains/ARCH.cmake (and a second with the settings test's
# other values) and starts through that toolchain's emulator. Those tests'
# names begin with "ARCH." and they carry the label "architecture". 32-bit
# x86 runs as it is on 64-bit x86, so a Linux build there tests it by default.
include("${PROJECT_SOURCE_DIR}/toolchains/architectures.cmake")
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_HOST_SYSTEM_PROCESSOR MATCHES "^(x86_64|amd64)$")
  set(default_architectures i386)
endif()
set(OSTRAFEL_TEST_ARCHITECTURES "${default_architectures}" CACHE STRING
  "Debian architectures whose builds of the program the suite tests too, of toolchains/architectures.txt, or all of them: all")

ostrafel_architectures(debian_architectures)
set(tested_architectures "${OSTRAFEL_TEST_ARCHITECTURES}")
if(tested_architectures STREQUAL "all")
  set(tested_architectures "${debian_architectures}")
endif()
foreach(arch IN LISTS tested_architectures)
  if(NOT arch IN_LIST debian_architectures OR NOT EXISTS "${PROJECT_SOURCE_DIR}/toolchains/${arch}.cmake")
    list(JOIN debian_architectures " " known)
    message(FATAL_ERROR "OSTRAFEL_TEST_ARCHITECTURES is '${OSTRAFEL_TEST_ARCHITECTURES}': '${arch}' is not a "
      "Debian architecture of toolchains/architectures.txt with a toolchain file; it takes any of: ${known}; "
      "or all, for all of them.")
  endif()
endforeach()

# Whether the architecture's tests can run here is known now, from the
# tools that its toolchain file would find.
function(ostrafel_test_architecture arch)
  ostrafel_find_architecture_tools(${arch})
  if(NOT cross_cxx)
    ostrafel_add_skipped(${arch}.Build "${arch}: ${triplet}-g++ is missing (Debian: ${compiler_package})")
    return()
  endif()
  if(cross_build AND NOT cross_emulator)
    ostrafel_add_skipped(${arch}.Build "${arch}: its emulator qemu-${qemu_cpu} is missing (Debian: qemu-user)")
    return()
  endif()
  if(NOT cross_build AND NOT EXISTS /lib/ld-linux.so.2)
    ostrafel_add_skipped(${arch}.Build "${arch}: the 32-bit C library to run it is missing (Debian: libc6-i386)")
    return()
  endif()

  # The architecture's tree has this build's settings.
  set(toolchain "${PROJECT_SOURCE_DIR}/toolchains/${arch}.cmake")
  set(compiler "")
  ostrafel_append_cache_setting(compiler CMAKE_TOOLCHAIN_FILE FILEPATH "${toolchain}")
  set(settings "${compiler}")
  foreach(name IN ITEMS OSTRAFEL_SITE_HOST OSTRAFEL_SUCCESS_RATE OSTRAFEL_TRIAL_COUNT CMAKE_BUILD_TYPE)
    ostrafel_append_cache_setting(settings ${name} STRING "${${name}}")
  endforeach()
  ostrafel_append_cache_setting(settings CMAKE_COMPILE_WARNING_AS_ERROR BOOL "${CMAKE_COMPILE_WARNING_AS_ERROR}")
  ostrafel_append_cache_setting(settings OSTRAFEL_TEST_ARCHITECTURES STRING "")
  set(tree "${CMAKE_CURRENT_BINARY_DIR}/${arch}")
  ostrafel_add_build_tree(ostrafel_${arch} "${tree}" "${settings}" ostrafel fake_clock)
  set(other_tree "${CMAKE_CURRENT_BINARY_DIR}/${arch} ${ostrafel_other_settings_folder}")
  ostrafel_add_other_settings_tree(ostrafel_${arch}_other_settings "${other_tree}" "${compiler}")

  set(program "${tree}/ostrafel")
  list(TRANSFORM cross_emulator PREPEND "--emulator=" OUTPUT_VARIABLE emulator)
  gtest_discover_tests(ostrafel_tests TEST_PREFIX "${arch}." PROPERTIES TIMEOUT 900 LABELS architecture
    EXTRA_ARGS "--program=${program}" "--clock-library=${tree}/tests/libfake_clock.so"
               "--toolchain=${toolchain}" "--other-settings-tree=${other_tree}" ${emulator})
  # Debian's cross compilers are g++, which fortifies printf.
  ostrafel_add_elf_checks(${arch}. "${program}" "$<NOT:$<CONFIG:Debug>>")
endfunction()

foreach(arch IN LISTS tested_architectures)
  ostrafel_test_architecture(${arch})
endforeach()
get_property(registered DIRECTORY PROPERTY TESTS)
list(FILTER registered INCLUDE REGEX "^[^.]+\\.")
foreach(test IN LISTS registered)
  string(REGEX REPLACE "\\..*" "" arch "${test}")
  if(arch IN_LIST tested_architectures)
    set_tests_properties(${test} PROPERTIES LABELS architecture)
  endif()
endforeach()
