# The suite also tests, for each architecture named here, a build of the
# program for it, which the build makes in a tree of its own below this
# folder with toolchains/debian.cmake (and a second with the settings test's
# other values) and starts through that toolchain's emulator. Those tests'
# names begin with "ARCH." and they carry the label "architecture". By
# default it tests those that this machine runs as they are.
include("${PROJECT_SOURCE_DIR}/toolchains/architectures.cmake")
set(default_architectures "")
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  ostrafel_architectures_here(default_architectures NATIVE)
endif()
set(OSTRAFEL_TEST_ARCHITECTURES "${default_architectures}" CACHE STRING
  "Debian architectures whose builds of the program the suite tests too, of toolchains/architectures.txt, or all that hold on this Debian release: all")

ostrafel_architectures(debian_architectures)
set(tested_architectures "${OSTRAFEL_TEST_ARCHITECTURES}")
if(tested_architectures STREQUAL "all")
  ostrafel_architectures_here(tested_architectures)
endif()
# An architecture named twice is tested once.
list(REMOVE_DUPLICATES tested_architectures)
foreach(arch IN LISTS tested_architectures)
  if(NOT arch IN_LIST debian_architectures)
    list(JOIN debian_architectures " " known)
    message(FATAL_ERROR "OSTRAFEL_TEST_ARCHITECTURES is '${OSTRAFEL_TEST_ARCHITECTURES}': '${arch}' is not a "
      "Debian architecture of toolchains/architectures.txt; it takes any of: ${known}; or all, for all of them "
      "that hold on this Debian release.")
  endif()
  ostrafel_architecture(${arch})
  if(NOT holds_here)
    message(FATAL_ERROR "OSTRAFEL_TEST_ARCHITECTURES is '${OSTRAFEL_TEST_ARCHITECTURES}': '${arch}' is tested "
      "on Debian ${since} and later only, and this machine has Debian ${ostrafel_release} (see README.md's platforms).")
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
  if(NOT runs_as_it_is AND NOT cross_emulator)
    ostrafel_add_skipped(${arch}.Build "${arch}: its emulator qemu-${qemu_cpu} is missing (Debian: qemu-user)")
    return()
  endif()
  if(native_package)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C dpkg-query -W "-f=\${Status}" ${native_package}
      OUTPUT_VARIABLE status ERROR_QUIET)
    if(NOT status MATCHES " ok installed$")
      ostrafel_add_skipped(${arch}.Build "${arch}: what runs it here is missing (Debian: ${native_package})")
      return()
    endif()
  endif()

  # The architecture's tree has this build's settings.
  set(compiler "")
  ostrafel_append_cache_setting(compiler CMAKE_TOOLCHAIN_FILE FILEPATH "${PROJECT_SOURCE_DIR}/toolchains/debian.cmake")
  ostrafel_append_cache_setting(compiler OSTRAFEL_DEBIAN_ARCHITECTURE STRING "${arch}")
  set(settings "${compiler}")
  foreach(name IN ITEMS OSTRAFEL_SITE_HOST OSTRAFEL_SUCCESS_RATE OSTRAFEL_TRIAL_COUNT CMAKE_BUILD_TYPE)
    ostrafel_append_cache_setting(settings ${name} STRING "${${name}}")
  endforeach()
  ostrafel_append_cache_setting(settings CMAKE_COMPILE_WARNING_AS_ERROR BOOL "${CMAKE_COMPILE_WARNING_AS_ERROR}")
  ostrafel_append_cache_setting(settings OSTRAFEL_TEST_ARCHITECTURES STRING "")
  set(tree "${CMAKE_CURRENT_BINARY_DIR}/${arch}")
  ostrafel_add_build_tree(ostrafel_${arch} "${tree}" "${settings}" ostrafel fake_clock call_probe)
  set(other_tree "${CMAKE_CURRENT_BINARY_DIR}/${arch} ${ostrafel_other_settings_folder}")
  ostrafel_add_other_settings_tree(ostrafel_${arch}_other_settings "${other_tree}" "${compiler}")

  set(program "${tree}/ostrafel")
  list(TRANSFORM cross_emulator PREPEND "--emulator=" OUTPUT_VARIABLE emulator)
  # The tests of the configure alone (Configure*, HACKING.md says why),
  # whose verdict is the same whatever the program under test, run once, in
  # this build's suite.
  gtest_discover_tests(ostrafel_tests TEST_PREFIX "${arch}." PROPERTIES TIMEOUT ${ostrafel_suite_time_limit} LABELS architecture
    TEST_FILTER "-Configure*"
    EXTRA_ARGS "--program=${program}" "--clock-library=${tree}/tests/libfake_clock.so"
               "--call-probe=${tree}/tests/call_probe"
               "--architecture=${arch}" "--other-settings-tree=${other_tree}" ${emulator})
  # Debian's cross compilers are g++, which fortifies printf.
  ostrafel_add_elf_checks(${arch}. "${program}" 1)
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
