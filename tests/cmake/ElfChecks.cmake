# The C library fortifies printf in C++ for g++ alone (clang++ lacks the
# builtin its inline wrapper needs), and printf is all the program calls of
# what it fortifies; so a clang++ build has no checked calls. Optimised
# builds fortify; Debug ones cannot.
string(COMPARE EQUAL "${CMAKE_CXX_COMPILER_ID}" GNU gnu)
set(fortified "$<AND:$<NOT:$<CONFIG:Debug>>,$<BOOL:${gnu}>>")

# A sanitizer's runtime brings the C++ one along, so such builds turn this off.
option(OSTRAFEL_TEST_LOADED_LIBRARIES "Test that the program loads the C library only" ON)

# The checks of a program's ELF file, for this build's and another
# architecture's, with names that begin with PREFIX.
function(ostrafel_add_elf_checks prefix program fortified)
  if(NOT CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
    return()
  endif()
  add_test(NAME ${prefix}Program.IsHardened
    COMMAND "${CMAKE_COMMAND}" "-DPROGRAM=${program}" "-DFORTIFIED=${fortified}"
            -P "${CMAKE_CURRENT_SOURCE_DIR}/hardened.cmake")
  set_tests_properties(${prefix}Program.IsHardened PROPERTIES TIMEOUT 60 SKIP_REGULAR_EXPRESSION "SKIPPED:")
  if(OSTRAFEL_TEST_LOADED_LIBRARIES)
    add_test(NAME ${prefix}Program.LoadsOnlyTheCLibrary
      COMMAND "${CMAKE_COMMAND}" "-DPROGRAM=${program}" -P "${CMAKE_CURRENT_SOURCE_DIR}/loads_only_libc.cmake")
    set_tests_properties(${prefix}Program.LoadsOnlyTheCLibrary PROPERTIES TIMEOUT 60 SKIP_REGULAR_EXPRESSION "SKIPPED:")
  endif()
endfunction()
ostrafel_add_elf_checks("" "$<TARGET_FILE:ostrafel>" "${fortified}")
