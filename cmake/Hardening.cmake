# Hardens a program as Debian builds its own packages: a position-independent
# executable, stack protection, fortified C library calls, read-only
# relocations bound at start-up, and format-string warnings. Each flag is
# added only where the compiler and linker take it without a word: GCC only
# warns of a protection that its target lacks (stack protection on alpha
# and hppa), and a build with warnings as errors would then fail. Windows
# builds get none: MinGW's stack protector and fortified calls need a DLL of
# their own, where the program should need only the system's C runtime.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)

function(ostrafel_harden target)
  if(WIN32 OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    return()
  endif()

  check_pie_supported(LANGUAGES CXX)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)

  # -fcf-protection is x86's, so elsewhere the check leaves it out.
  set(CMAKE_REQUIRED_FLAGS -Werror)
  foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "OSTRAFEL_CXX_HAS${flag}" known)
    check_cxx_compiler_flag(${flag} ${known})
    if(${known})
      target_compile_options(${target} PRIVATE ${flag})
    endif()
  endforeach()
  target_compile_options(${target} PRIVATE -Wformat -Werror=format-security)

  # Fortified calls need the optimiser; a C library or compiler that sets
  # its own level is overridden, not warned about.
  target_compile_options(${target} PRIVATE "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")

  foreach(flag -Wl,-z,relro -Wl,-z,now)
    string(MAKE_C_IDENTIFIER "OSTRAFEL_LINKER_HAS${flag}" known)
    check_linker_flag(CXX ${flag} ${known})
    if(${known})
      target_link_options(${target} PRIVATE ${flag})
    endif()
  endforeach()
endfunction()

# Keeps the folders the program is built in out of what the compiler writes,
# so that a build elsewhere gives the same bytes.
function(ostrafel_map_build_paths target)
  check_cxx_compiler_flag(-ffile-prefix-map=/a=/b OSTRAFEL_CXX_HAS_FILE_PREFIX_MAP)
  if(OSTRAFEL_CXX_HAS_FILE_PREFIX_MAP)
    target_compile_options(${target} PRIVATE "-ffile-prefix-map=${PROJECT_SOURCE_DIR}=."
                                             "-ffile-prefix-map=${PROJECT_BINARY_DIR}=.")
  endif()
endfunction()
