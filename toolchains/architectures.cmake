# Reads architectures.txt, the table of Debian architectures, for the
# toolchain files and the tests; it is no toolchain file itself.

set(OSTRAFEL_ARCHITECTURE_TABLE "${CMAKE_CURRENT_LIST_DIR}/architectures.txt")

# Sets OUT to the table's rows, each a list of its five words.
function(ostrafel_architecture_rows out)
  file(STRINGS "${OSTRAFEL_ARCHITECTURE_TABLE}" lines REGEX "^[ \t]*[^# \t]")
  set(rows "")
  foreach(line IN LISTS lines)
    string(REGEX MATCHALL "[^ \t]+" words "${line}")
    list(LENGTH words count)
    if(NOT count EQUAL 5)
      message(FATAL_ERROR "${OSTRAFEL_ARCHITECTURE_TABLE} has a row of ${count} words, not 5: '${line}'")
    endif()
    list(JOIN words "," row)
    list(APPEND rows "${row}")
  endforeach()
  set(${out} "${rows}" PARENT_SCOPE)
endfunction()

# Sets OUT to the Debian names of the table, in its order.
function(ostrafel_architectures out)
  ostrafel_architecture_rows(rows)
  list(TRANSFORM rows REPLACE ",.*" "")
  set(${out} "${rows}" PARENT_SCOPE)
endfunction()

# Sets triplet, qemu_cpu, compiler_package and processor in the caller's
# scope from the row of the Debian architecture ARCH.
function(ostrafel_architecture arch)
  ostrafel_architecture_rows(rows)
  list(FILTER rows INCLUDE REGEX "^${arch},")
  if(NOT rows)
    message(FATAL_ERROR "${OSTRAFEL_ARCHITECTURE_TABLE} has no row for '${arch}'.")
  endif()
  string(REPLACE "," ";" words "${rows}")
  list(GET words 1 triplet)
  list(GET words 2 qemu_cpu)
  list(GET words 3 compiler_package)
  list(GET words 4 processor)
  foreach(name IN ITEMS triplet qemu_cpu compiler_package processor)
    set(${name} "${${name}}" PARENT_SCOPE)
  endforeach()
endfunction()

# Finds the tools that build for ARCH and run what they build, and sets in the
# caller's scope, besides what ostrafel_architecture sets:
#   cross_cxx       Debian's cross compiler, or "" when it is missing
#   cross_build     whether the build is for another processor than this one
#   cross_emulator  for such a build, the qemu-user command that runs its
#                   programs (started explicitly, since binfmt_misc may not be
#                   set up), or "" when qemu-user is missing
function(ostrafel_find_architecture_tools arch)
  ostrafel_architecture(${arch})
  find_program(OSTRAFEL_CXX_${arch} NAMES ${triplet}-g++ ${triplet}-g++-12)
  # A 32-bit x86 program runs as it is on 64-bit x86 (with Debian's
  # libc6-i386), so such a build is not a cross build there.
  set(cross_build ON)
  if(processor STREQUAL "i686" AND CMAKE_HOST_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set(cross_build OFF)
  endif()
  set(emulator "")
  if(cross_build)
    # qemu-user has no -static names from Debian 13 on; qemu-user-static has.
    find_program(OSTRAFEL_QEMU_${arch} NAMES qemu-${qemu_cpu} qemu-${qemu_cpu}-static)
    if(OSTRAFEL_QEMU_${arch})
      set(emulator "${OSTRAFEL_QEMU_${arch}};-L;/usr/${triplet}")
    endif()
  endif()
  foreach(name IN ITEMS triplet qemu_cpu compiler_package processor cross_build)
    set(${name} "${${name}}" PARENT_SCOPE)
  endforeach()
  if(OSTRAFEL_CXX_${arch})
    set(cross_cxx "${OSTRAFEL_CXX_${arch}}" PARENT_SCOPE)
  else()
    set(cross_cxx "" PARENT_SCOPE)
  endif()
  set(cross_emulator "${emulator}" PARENT_SCOPE)
endfunction()
