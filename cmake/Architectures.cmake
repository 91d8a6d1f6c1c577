# Reads toolchains/architectures.txt, the table of Debian architectures, for
# the build, the toolchain file debian.cmake, CI's query.cmake and the tests.

cmake_path(SET OSTRAFEL_ARCHITECTURE_TABLE NORMALIZE "${CMAKE_CURRENT_LIST_DIR}/../toolchains/architectures.txt")

# This machine's Debian architecture and release number, as the table's
# columns name them: none off Debian, and no number on testing and unstable.
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE ostrafel_host_architecture
  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE ostrafel_dpkg_failed)
if(ostrafel_dpkg_failed)
  set(ostrafel_host_architecture "")
endif()
set(ostrafel_release "")
if(EXISTS /etc/debian_version)
  file(STRINGS /etc/debian_version ostrafel_release LIMIT_COUNT 1)
  string(REGEX MATCH "^[0-9]+" ostrafel_release "${ostrafel_release}")
endif()

# Sets OUT to the table's rows, each a list of its seven words.
function(ostrafel_architecture_rows out)
  file(STRINGS "${OSTRAFEL_ARCHITECTURE_TABLE}" lines REGEX "^[ \t]*[^# \t]")
  set(rows "")
  foreach(line IN LISTS lines)
    string(REGEX MATCHALL "[^ \t]+" words "${line}")
    list(LENGTH words count)
    if(NOT count EQUAL 7 OR NOT line MATCHES
        "[ \t][0-9]+[ \t]+(-|[^ \t:]+:[^ \t:]+)[ \t]+(-|(([0-9]+|unstable),)*([0-9]+|unstable))[ \t]*$")
      message(FATAL_ERROR "${OSTRAFEL_ARCHITECTURE_TABLE} has a row that is not seven words, the last three a "
        "Debian release's number, - or PACKAGE:ARCHITECTURE, then - or releases (numbers and unstable) "
        "with , between them: '${line}'")
    endif()
    list(JOIN words "|" row)
    list(APPEND rows "${row}")
  endforeach()
  set(${out} "${rows}" PARENT_SCOPE)
endfunction()

# Sets OUT to the Debian names of the table, in its order.
function(ostrafel_architectures out)
  ostrafel_architecture_rows(rows)
  list(TRANSFORM rows REPLACE "[|].*" "")
  set(${out} "${rows}" PARENT_SCOPE)
endfunction()

# Sets in the caller's scope, from the row of the Debian architecture ARCH:
#   triplet, qemu_cpu, processor, since  its columns
#   releases        the releases that Debian builds it for, as a list of
#                   numbers and unstable; empty for none
#   compiler_package                     its cross compiler's Debian package
#   holds_here      whether its row holds on this machine's Debian release
#   runs_as_it_is   whether this machine runs its programs without qemu-user
#   native_package  the package that lets it, or "" when it needs none
set(ostrafel_architecture_facts triplet qemu_cpu processor since releases compiler_package holds_here runs_as_it_is native_package)
function(ostrafel_architecture arch)
  ostrafel_architecture_rows(rows)
  # A name, not a pattern: arm.* names no row.
  ostrafel_architectures(names)
  list(FIND names "${arch}" index)
  if(index EQUAL -1)
    message(FATAL_ERROR "${OSTRAFEL_ARCHITECTURE_TABLE} has no row for '${arch}'.")
  endif()
  list(GET rows ${index} row)
  string(REPLACE "|" ";" words "${row}")
  list(GET words 1 triplet)
  list(GET words 2 qemu_cpu)
  list(GET words 3 processor)
  list(GET words 4 since)
  list(GET words 5 native)
  list(GET words 6 releases)
  if(releases STREQUAL "-")
    set(releases "")
  endif()
  string(REPLACE "," ";" releases "${releases}")
  set(compiler_package "g++-${triplet}")
  set(holds_here ON)
  if(ostrafel_release AND since GREATER ostrafel_release)
    set(holds_here OFF)
  endif()
  set(runs_as_it_is OFF)
  set(native_package "")
  if(ostrafel_host_architecture AND arch STREQUAL ostrafel_host_architecture)
    set(runs_as_it_is ON)
  elseif(ostrafel_host_architecture AND native MATCHES "^(.+):${ostrafel_host_architecture}$")
    set(runs_as_it_is ON)
    set(native_package "${CMAKE_MATCH_1}")
  endif()
  foreach(name IN LISTS ostrafel_architecture_facts)
    set(${name} "${${name}}" PARENT_SCOPE)
  endforeach()
endfunction()

# Sets OUT to the Debian names of the rows that hold on this machine's
# release; with NATIVE, only of those other than its own whose programs it
# runs as they are.
function(ostrafel_architectures_here out)
  cmake_parse_arguments(PARSE_ARGV 1 only "NATIVE" "" "")
  ostrafel_architectures(all)
  set(here "")
  foreach(arch IN LISTS all)
    ostrafel_architecture(${arch})
    if(holds_here AND (NOT only_NATIVE OR (runs_as_it_is AND NOT arch STREQUAL ostrafel_host_architecture)))
      list(APPEND here ${arch})
    endif()
  endforeach()
  set(${out} "${here}" PARENT_SCOPE)
endfunction()

# Finds the tools that build for ARCH and run what they build, and sets in the
# caller's scope, besides what ostrafel_architecture sets:
#   cross_cxx       Debian's cross compiler, or "" when it is missing
#   cross_emulator  for a build that this machine does not run as it is, the
#                   qemu-user command that runs its programs (started
#                   explicitly, since binfmt_misc may not be set up), or ""
#                   when qemu-user is missing
function(ostrafel_find_architecture_tools arch)
  ostrafel_architecture(${arch})
  foreach(name IN LISTS ostrafel_architecture_facts)
    set(${name} "${${name}}" PARENT_SCOPE)
  endforeach()
  find_program(OSTRAFEL_CXX_${arch} NAMES ${triplet}-g++ ${triplet}-g++-12)
  set(cross_cxx "${OSTRAFEL_CXX_${arch}}")
  if(NOT cross_cxx)
    set(cross_cxx "")
  endif()
  set(cross_cxx "${cross_cxx}" PARENT_SCOPE)
  set(cross_emulator "" PARENT_SCOPE)
  if(NOT runs_as_it_is)
    # qemu-user has no -static names from Debian 13 on; qemu-user-static has.
    find_program(OSTRAFEL_QEMU_${arch} NAMES qemu-${qemu_cpu} qemu-${qemu_cpu}-static)
    if(OSTRAFEL_QEMU_${arch})
      set(cross_emulator "${OSTRAFEL_QEMU_${arch}};-L;/usr/${triplet}" PARENT_SCOPE)
    endif()
  endif()
endfunction()
