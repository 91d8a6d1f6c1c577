# Hardens a program as Debian builds its own packages: a position-independent
# executable, stack protection, fortified C library calls, read-only
# relocations bound at start-up, and format-string warnings. Each flag is
# added only where the compiler and linker take it without a word: GCC only
# warns of a protection that its target lacks (stack protection on alpha
# and hppa), and a build with warnings as errors would then fail. Windows
# builds get none: MinGW's stack protector and fortified calls need a DLL of
# their own, where the program should need only the system's C runtime.
#
# The packager's flags win: a protection is added only where the given flags
# (CMAKE_CXX_FLAGS and the build type's, which hold CPPFLAGS too in
# debhelper's builds; for the linker's, CMAKE_EXE_LINKER_FLAGS and the build
# type's) leave it undecided, naming none of its flags either way. A packager
# decides the protections of OSTRAFEL_GIVEN_HARDENING too, by naming none:
# Debian's package names there those that dpkg-buildflags knows, which
# DEB_BUILD_MAINT_OPTIONS switches off by leaving their flags out.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)

set(OSTRAFEL_GIVEN_HARDENING "" CACHE STRING
  "Protections that the given flags decide even where they name none of their flags, by dpkg-buildflags' feature names")

# The protections, as FEATURE:FLAG:DECIDED: the flag is added unless the
# given flags match the expression DECIDED or FEATURE is one of
# OSTRAFEL_GIVEN_HARDENING. A flag that begins with -Wl, is the linker's.
set(ostrafel_protections
  "stackprotector:-fstack-protector-strong: -f(no-)?stack-protector"
  "stackclash:-fstack-clash-protection: -f(no-)?stack-clash-protection"
  # -fcf-protection is x86's, so elsewhere the compiler's check leaves it out.
  "cfprotection:-fcf-protection: -fcf-protection"
  # A word of the given flags on format warnings decides both.
  "format:-Wformat: -W(no-)?(error=)?format"
  "format:-Werror=format-security: -W(no-)?(error=)?format"
  "relro:-Wl,-z,relro:-z[, ]?(no)?relro"
  "bindnow:-Wl,-z,now:-z[, ]?(now|lazy)")

# The build configurations that a tree builds.
function(ostrafel_configs out)
  set(${out} ${CMAKE_CONFIGURATION_TYPES} ${CMAKE_BUILD_TYPE} PARENT_SCOPE)
endfunction()

# Sets OUT to the given compile flags of CONFIG and LINK_OUT to its linker's,
# each with a space before every flag.
function(ostrafel_given_flags out link_out config)
  string(TOUPPER "${config}" upper)
  set(${out} " ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${upper}}" PARENT_SCOPE)
  set(${link_out} " ${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${upper}}" PARENT_SCOPE)
endfunction()

# Fortified calls need the optimiser and a level of _FORTIFY_SOURCE. Sets ADD
# to whether the build adds a level itself for CONFIG (the given flags and
# OSTRAFEL_GIVEN_HARDENING leave it undecided, and optimise), and
# UNFORTIFIED_BECAUSE to why CONFIG's program has no checked calls, or to
# nothing where it has them.
function(ostrafel_fortify add unfortified_because config)
  ostrafel_given_flags(given link "${config}")
  string(REGEX MATCHALL " -O[^ ]*" levels "${given}")
  list(POP_BACK levels level)
  string(REGEX MATCHALL "[-,][DU] *_FORTIFY_SOURCE(=[^ ,]*)?" fortify "${given}")
  list(POP_BACK fortify last)
  set(${add} OFF PARENT_SCOPE)
  if(NOT level OR level MATCHES "-O0$")
    set(${unfortified_because} "its flags leave the optimiser off" PARENT_SCOPE)
  elseif(last MATCHES "^[-,]U|=0$")
    set(${unfortified_because} "its given flags turn _FORTIFY_SOURCE off" PARENT_SCOPE)
  elseif(last)
    set(${unfortified_because} "" PARENT_SCOPE)
  elseif("fortify" IN_LIST OSTRAFEL_GIVEN_HARDENING)
    set(${unfortified_because} "its packager's flags leave _FORTIFY_SOURCE out" PARENT_SCOPE)
  else()
    set(${add} ON PARENT_SCOPE)
    set(${unfortified_because} "" PARENT_SCOPE)
  endif()
endfunction()

# Sets OUT to a generator expression that gives why the program of the
# configuration being built has no checked calls, or nothing where its flags
# give it them.
function(ostrafel_unfortified_because out)
  ostrafel_configs(configs)
  set(result "")
  foreach(config IN LISTS configs)
    ostrafel_fortify(add because "${config}")
    if(NOT because STREQUAL "")
      string(APPEND result "$<$<CONFIG:${config}>:${because}>")
    endif()
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

function(ostrafel_harden target)
  if(WIN32 OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    return()
  endif()

  check_pie_supported(LANGUAGES CXX)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)

  ostrafel_configs(configs)
  # GCC warns of -Werror=format-security without -Wformat.
  set(CMAKE_REQUIRED_FLAGS "-Werror -Wformat")
  foreach(protection IN LISTS ostrafel_protections)
    string(REGEX MATCH "^([^:]*):([^:]*):(.*)$" protection "${protection}")
    set(feature "${CMAKE_MATCH_1}")
    set(flag "${CMAKE_MATCH_2}")
    set(decided "${CMAKE_MATCH_3}")
    if(feature IN_LIST OSTRAFEL_GIVEN_HARDENING)
      continue()
    endif()
    if(flag MATCHES "^-Wl,")
      string(MAKE_C_IDENTIFIER "OSTRAFEL_LINKER_HAS${flag}" known)
      check_linker_flag(CXX ${flag} ${known})
    else()
      string(MAKE_C_IDENTIFIER "OSTRAFEL_CXX_HAS${flag}" known)
      check_cxx_compiler_flag(${flag} ${known})
    endif()
    if(NOT ${known})
      continue()
    endif()
    # The configurations whose given flags leave it undecided.
    set(undecided "")
    foreach(config IN LISTS configs)
      ostrafel_given_flags(given link "${config}")
      if(flag MATCHES "^-Wl,")
        set(given "${link}")
      endif()
      if(NOT given MATCHES "${decided}")
        list(APPEND undecided "${config}")
      endif()
    endforeach()
    if(undecided)
      list(JOIN undecided "," undecided)
      if(flag MATCHES "^-Wl,")
        target_link_options(${target} PRIVATE "$<$<CONFIG:${undecided}>:${flag}>")
      else()
        target_compile_options(${target} PRIVATE "$<$<CONFIG:${undecided}>:${flag}>")
      endif()
    endif()
  endforeach()

  # A C library or compiler that sets a level of its own, where the given
  # flags set none, is overridden, not warned about.
  set(fortified "")
  foreach(config IN LISTS configs)
    ostrafel_fortify(add because "${config}")
    if(add)
      list(APPEND fortified "${config}")
    endif()
  endforeach()
  if(fortified)
    list(JOIN fortified "," fortified)
    target_compile_options(${target} PRIVATE "$<$<CONFIG:${fortified}>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  endif()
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
