# The suite also tests, for each architecture named here, a build of the
# program for it, which the build makes in a tree of its own below this
# folder with toolchains/ARCH.cmake and starts through that toolchain's
# emulator. Those tests' names begin with "ARCH." and they carry the label
# "architecture". 32-bit x86 runs as it is on 64-bit x86, so a Linux build
# there tests it by default.
include("${PROJECT_SOURCE_DIR}/toolchains/architectures.cmake")
include(ExternalProject)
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

# Appends to the variable OUT a line of CMake that sets the cache entry NAME
# of TYPE to VALUE, over what it holds, whatever VALUE's text.
function(ostrafel_append_cache_setting out name type value)
  foreach(special IN ITEMS "\\" "\"" "$")
    string(REPLACE "${special}" "\\${special}" value "${value}")
  endforeach()
  set(${out} "${${out}}set(${name} \"${value}\" CACHE ${type} \"\" FORCE)\n" PARENT_SCOPE)
endfunction()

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

  # The settings go in a script that sets them in that tree's cache, over what
  # it holds, at each configure of that tree, which a change of them starts.
  # ExternalProject would put them in code of its own that it evaluates,
  # quoted in a way that some host names end.
  set(toolchain "${PROJECT_SOURCE_DIR}/toolchains/${arch}.cmake")
  set(tree "${CMAKE_CURRENT_BINARY_DIR}/${arch}")
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${arch}-settings.cmake")
  set(content "")
  ostrafel_append_cache_setting(content CMAKE_TOOLCHAIN_FILE FILEPATH "${toolchain}")
  foreach(name IN ITEMS OSTRAFEL_SITE_HOST OSTRAFEL_SUCCESS_RATE OSTRAFEL_TRIAL_COUNT CMAKE_BUILD_TYPE)
    ostrafel_append_cache_setting(content ${name} STRING "${${name}}")
  endforeach()
  ostrafel_append_cache_setting(content CMAKE_COMPILE_WARNING_AS_ERROR BOOL "${CMAKE_COMPILE_WARNING_AS_ERROR}")
  ostrafel_append_cache_setting(content OSTRAFEL_TEST_ARCHITECTURES STRING "")
  set(written "")
  if(EXISTS "${script}")
    file(READ "${script}" written)
  endif()
  if(NOT written STREQUAL content)
    file(WRITE "${script}" "${content}")
  endif()

  # The build of that tree runs at every build, to follow the sources. Under
  # make it is a recursive make, which shares this build's jobs.
  if(CMAKE_GENERATOR MATCHES "Make")
    set(build "$(MAKE)" ostrafel fake_clock)
  else()
    set(build "${CMAKE_COMMAND}" --build <BINARY_DIR> --target ostrafel fake_clock)
  endif()
  ExternalProject_Add(ostrafel_${arch}
    SOURCE_DIR "${PROJECT_SOURCE_DIR}"
    BINARY_DIR "${tree}"
    PREFIX "${CMAKE_CURRENT_BINARY_DIR}/${arch}-steps"
    CMAKE_ARGS -C "${script}"
    BUILD_COMMAND ${build}
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")
  ExternalProject_Add_StepDependencies(ostrafel_${arch} configure "${script}")

  set(program "${tree}/ostrafel")
  list(TRANSFORM cross_emulator PREPEND "--emulator=" OUTPUT_VARIABLE emulator)
  gtest_discover_tests(ostrafel_tests TEST_PREFIX "${arch}." PROPERTIES TIMEOUT 900 LABELS architecture
    EXTRA_ARGS "--program=${program}" "--clock-library=${tree}/tests/libfake_clock.so"
               "--toolchain=${toolchain}" ${emulator})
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
