# The suite also tests, for each architecture named here, a build of the
# program for it, made in a tree of its own below this folder with
# toolchains/ARCH.cmake and started through that toolchain's emulator. Those
# tests' names begin with "ARCH.". 32-bit x86 runs as it is on 64-bit x86, so
# a Linux build there tests it by default.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_HOST_SYSTEM_PROCESSOR MATCHES "^(x86_64|amd64)$")
  set(default_architectures i386)
endif()
set(OSTRAFEL_TEST_ARCHITECTURES "${default_architectures}" CACHE STRING
  "Debian architectures whose builds of the program the suite tests too (see toolchains/)")

# The Debian architectures are those whose toolchain file is built on
# toolchains/debian-cross.cmake; the others (Windows) have no clock library
# to test with. A glob would read brackets, stars and question marks in the
# source's path as patterns, so those stand for themselves.
string(REGEX REPLACE "([][*?])" "[\\1]" source_pattern "${PROJECT_SOURCE_DIR}")
file(GLOB toolchain_files "${source_pattern}/toolchains/*.cmake")
set(debian_architectures "")
foreach(file IN LISTS toolchain_files)
  file(STRINGS "${file}" debian_cross REGEX "^include\\(.*/debian-cross\\.cmake\"?\\)")
  if(debian_cross)
    get_filename_component(arch "${file}" NAME_WE)
    list(APPEND debian_architectures ${arch})
  endif()
endforeach()
foreach(arch IN LISTS OSTRAFEL_TEST_ARCHITECTURES)
  if(NOT arch IN_LIST debian_architectures)
    list(JOIN debian_architectures " " known)
    message(FATAL_ERROR "OSTRAFEL_TEST_ARCHITECTURES is '${OSTRAFEL_TEST_ARCHITECTURES}': '${arch}' is not a "
      "Debian architecture with a toolchain file; it takes any of: ${known}.")
  endif()
endforeach()

function(ostrafel_test_architecture arch)
  set(toolchain "${PROJECT_SOURCE_DIR}/toolchains/${arch}.cmake")
  # The settings go on the command line, which sets them in that tree's cache
  # at every configure, and keeps any text whole.
  set(tree "${CMAKE_CURRENT_BINARY_DIR}/${arch}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${PROJECT_SOURCE_DIR}" -B "${tree}" -G "${CMAKE_GENERATOR}"
            "-DCMAKE_TOOLCHAIN_FILE=${toolchain}"
            "-DOSTRAFEL_SITE_HOST:STRING=${OSTRAFEL_SITE_HOST}"
            "-DOSTRAFEL_SUCCESS_RATE:STRING=${OSTRAFEL_SUCCESS_RATE}"
            "-DOSTRAFEL_TRIAL_COUNT:STRING=${OSTRAFEL_TRIAL_COUNT}"
            "-DCMAKE_BUILD_TYPE:STRING=${CMAKE_BUILD_TYPE}"
            "-DCMAKE_COMPILE_WARNING_AS_ERROR:BOOL=${CMAKE_COMPILE_WARNING_AS_ERROR}"
            -DOSTRAFEL_TEST_ARCHITECTURES:STRING=
    OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    # A missing cross compiler is named with its Debian package.
    if(log MATCHES "([^\n]* is missing \\(Debian: [^)]+\\))")
      ostrafel_add_skipped(${arch}.Build "${arch}: ${CMAKE_MATCH_1}")
      return()
    endif()
    message(FATAL_ERROR "Configuring the ${arch} build in ${tree} failed:\n${log}")
  endif()

  load_cache("${tree}" READ_WITH_PREFIX ${arch}_ OSTRAFEL_NEEDS_EMULATOR OSTRAFEL_EMULATOR)
  if(${arch}_OSTRAFEL_NEEDS_EMULATOR AND NOT ${arch}_OSTRAFEL_EMULATOR)
    ostrafel_add_skipped(${arch}.Build "${arch}: its emulator is missing (Debian: qemu-user)")
    return()
  endif()
  if(arch STREQUAL "i386" AND NOT ${arch}_OSTRAFEL_NEEDS_EMULATOR AND NOT EXISTS /lib/ld-linux.so.2)
    ostrafel_add_skipped(${arch}.Build "${arch}: the 32-bit C library to run it is missing (Debian: libc6-i386)")
    return()
  endif()

  add_custom_target(ostrafel_${arch} ALL
    COMMAND "${CMAKE_COMMAND}" -E env --unset=MAKEFLAGS --unset=MFLAGS
            "${CMAKE_COMMAND}" --build "${tree}" --target ostrafel fake_clock
    COMMENT "Building the program for ${arch}"
    VERBATIM)
  set(program "${tree}/ostrafel")
  list(TRANSFORM ${arch}_OSTRAFEL_EMULATOR PREPEND "--emulator=" OUTPUT_VARIABLE emulator)
  gtest_discover_tests(ostrafel_tests TEST_PREFIX "${arch}." PROPERTIES TIMEOUT 300
    EXTRA_ARGS "--program=${program}" "--clock-library=${tree}/tests/libfake_clock.so"
               "--toolchain=${toolchain}" ${emulator})
  # Debian's cross compilers are g++, which fortifies printf.
  ostrafel_add_elf_checks(${arch}. "${program}" "$<NOT:$<CONFIG:Debug>>")
endfunction()

foreach(arch IN LISTS OSTRAFEL_TEST_ARCHITECTURES)
  ostrafel_test_architecture(${arch})
endforeach()
