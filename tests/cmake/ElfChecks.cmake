# The C library fortifies printf in C++ for g++ alone (clang++ lacks the
# builtin its inline wrapper needs), and printf is all the program calls of
# what it fortifies; so a clang++ build has no checked calls.
string(COMPARE EQUAL "${CMAKE_CXX_COMPILER_ID}" GNU gnu)

# Fortified calls need the optimiser too, so a build type whose flags leave
# it off (the last -O is -O0, or there is none: Debug, None, Debian's noopt)
# has none either.
set(optimised_configs "")
foreach(config IN LISTS CMAKE_CONFIGURATION_TYPES CMAKE_BUILD_TYPE)
  string(TOUPPER "${config}" upper)
  string(REGEX MATCHALL "(^| )-O[^ ]*" levels " ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${upper}}")
  list(POP_BACK levels level)
  if(level AND NOT level MATCHES "-O0$")
    list(APPEND optimised_configs "${config}")
  endif()
endforeach()
set(optimised 0)
if(optimised_configs)
  list(JOIN optimised_configs "," optimised_configs)
  set(optimised "$<CONFIG:${optimised_configs}>")
endif()

# A sanitizer's runtime brings the C++ one along, so such builds turn this off.
option(OSTRAFEL_TEST_LOADED_LIBRARIES "Test that the program loads the C library only" ON)

# The checks of a program's ELF file, for this build's and another
# architecture's, with names that begin with PREFIX. COMPILER_FORTIFIES says
# whether the program's compiler gives it checked calls in an optimised
# build; where it cannot have them, the check says why instead of judging
# them.
function(ostrafel_add_elf_checks prefix program compiler_fortifies)
  if(NOT CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
    return()
  endif()
  set(unfortified "$<IF:${optimised},$<IF:${compiler_fortifies},,its compiler gives printf in C++ no checked call>,its build type's flags leave the optimiser off>")
  add_test(NAME ${prefix}Program.IsHardened
    COMMAND "${CMAKE_COMMAND}" "-DPROGRAM=${program}" "-DUNFORTIFIED_BECAUSE=${unfortified}"
            -P "${CMAKE_CURRENT_SOURCE_DIR}/hardened.cmake")
  set_tests_properties(${prefix}Program.IsHardened PROPERTIES TIMEOUT 60 SKIP_REGULAR_EXPRESSION "SKIPPED:")
  if(OSTRAFEL_TEST_LOADED_LIBRARIES)
    add_test(NAME ${prefix}Program.LoadsOnlyTheCLibrary
      COMMAND "${CMAKE_COMMAND}" "-DPROGRAM=${program}" -P "${CMAKE_CURRENT_SOURCE_DIR}/loads_only_libc.cmake")
    set_tests_properties(${prefix}Program.LoadsOnlyTheCLibrary PROPERTIES TIMEOUT 60 SKIP_REGULAR_EXPRESSION "SKIPPED:")
  endif()
endfunction()
ostrafel_add_elf_checks("" "$<TARGET_FILE:ostrafel>" "${gnu}")
