# Checks that debian/control and debian/tests/control name the packages of
# setup.sh's lists, which are their one home, and names each package that
# differs:
#   Build-Depends             build and package
#   Build-Depends <!nocheck>  suite and checks
#   debian/tests/control      build and suite, besides the package (@)
# Debian's rules fill the gaps between them, read from dpkg: a package that
# build-essential depends on is named by build-essential (which Debian's
# builds have without Build-Depends naming it), and a package that another
# of the lists provides (debhelper-compat, debhelper's) stands for that one.
# Of alternatives, the first is the one held to the lists, being the one
# Debian's builders install; versions and :native are left aside.
#   cmake -DSOURCE_DIR=... -P package_lists.cmake
cmake_minimum_required(VERSION 3.20)

include("${CMAKE_CURRENT_LIST_DIR}/../skip_without.cmake")
skip_without(dpkg dpkg-query)

# Sets OUT to the packages of setup.sh's list NAME, a line name="...".
file(STRINGS "${SOURCE_DIR}/setup.sh" setup_lines REGEX "^[a-z_]+=\"[^\"$]*\"$")
function(setup_list name out)
  list(FILTER setup_lines INCLUDE REGEX "^${name}=")
  if(NOT setup_lines)
    message(FATAL_ERROR "setup.sh has no list ${name}=\"...\" of packages alone")
  endif()
  string(REGEX REPLACE "^${name}=\"(.*)\"$" "\\1" words "${setup_lines}")
  string(REGEX MATCHALL "[^ \t]+" words "${words}")
  set(${out} "${words}" PARENT_SCOPE)
endfunction()

# Sets OUT to the value of FIELD in deb822 FILE, on one line: the field's
# first line and those that continue it, in every paragraph that has it.
function(deb822_field file field out)
  file(STRINGS "${file}" lines)
  set(value "")
  set(in_field OFF)
  foreach(line IN LISTS lines)
    if(line MATCHES "^#")
      continue()
    elseif(line MATCHES "^${field}:(.*)")
      set(in_field ON)
      string(APPEND value ",${CMAKE_MATCH_1}")
    elseif(in_field AND line MATCHES "^[ \t]")
      string(APPEND value " ${line}")
    else()
      set(in_field OFF)
    endif()
  endforeach()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# Sets OUT to the names of the relation field VALUE whose restriction is
# RESTRICTION ("" for none): the first of each entry's alternatives. An entry
# whose restriction the check does not know stops it.
function(relation_names value restriction out)
  string(REPLACE "," ";" entries "${value}")
  set(names "")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "\\|.*" "" first "${entry}")
    string(STRIP "${first}" first)
    if(first STREQUAL "")
      continue()
    endif()
    if(NOT first MATCHES "^([a-z0-9@][a-z0-9+.@-]*)(:native)?[ \t]*(\\([^)]*\\))?[ \t]*(<[^>]*>)?$")
      message(FATAL_ERROR "'${first}' is no entry that this check knows: a package, perhaps with a version, "
        "then <!nocheck> or nothing")
    endif()
    set(name "${CMAKE_MATCH_1}")
    set(its_restriction "${CMAKE_MATCH_4}")
    if(its_restriction STREQUAL restriction)
      list(APPEND names "${name}")
    elseif(NOT its_restriction STREQUAL "" AND NOT its_restriction STREQUAL "<!nocheck>")
      message(FATAL_ERROR "'${first}' has a restriction that this check knows nothing of: ${its_restriction}")
    endif()
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# Sets OUT to the packages that PACKAGE relates to in its FIELD (Depends,
# Provides), every alternative, as dpkg has it installed; to NOTFOUND when
# dpkg has it not.
function(dpkg_relations package field out)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C dpkg-query -W "-f=\${Status}\n\${${field}}" ${package}
    OUTPUT_VARIABLE value ERROR_QUIET)
  set(names NOTFOUND)
  if(value MATCHES "^[a-z]+ ok installed\n(.*)")
    string(REGEX REPLACE "\\([^)]*\\)|:[a-z0-9-]+|[ \t\n]" "" value "${CMAKE_MATCH_1}")
    string(REGEX REPLACE "[,|]+" ";" names "${value}")
  endif()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

dpkg_relations(build-essential Depends essential)
if(essential STREQUAL "NOTFOUND")
  message(STATUS "SKIPPED: build-essential is missing (Debian: build-essential), whose packages the files need not name")
  return()
endif()
list(APPEND essential build-essential)

set(differences "")
# The packages of the lists that may provide a name that the files have and
# the lists have not, but are not installed here to say.
set(unknown_providers "")
# Holds the names NAMED in WHERE to setup.sh's LISTS; with ESSENTIAL_NAMED,
# build-essential's packages are named by it there, and otherwise not at all.
function(check where named essential_named)
  set(wanted "")
  foreach(list IN LISTS ARGN)
    setup_list(${list} packages)
    list(APPEND wanted ${packages})
  endforeach()
  list(JOIN ARGN " and " lists)
  set(found "")
  foreach(name IN LISTS named)
    if(name STREQUAL "@")
      continue()
    endif()
    set(held "")
    if(NOT essential_named AND name IN_LIST essential)
      list(APPEND differences "${where} names ${name}, which build-essential brings to every Debian build")
      continue()
    elseif(name IN_LIST wanted OR (essential_named AND name STREQUAL "build-essential"))
      set(held "${name}")
    else()
      foreach(package IN LISTS wanted)
        dpkg_relations(${package} Provides provided)
        if(name IN_LIST provided)
          set(held "${package}")
        elseif(provided STREQUAL "NOTFOUND")
          list(APPEND unknown_providers ${package})
        endif()
      endforeach()
    endif()
    if(held)
      list(APPEND found "${held}")
    else()
      list(APPEND differences "${where} names ${name}, which setup.sh's lists ${lists} have not")
    endif()
  endforeach()
  foreach(package IN LISTS wanted)
    if(package IN_LIST found OR (package IN_LIST essential AND (NOT essential_named OR "build-essential" IN_LIST found)))
      continue()
    endif()
    list(APPEND differences "${where} lacks ${package}, of setup.sh's lists ${lists}")
  endforeach()
  set(differences "${differences}" PARENT_SCOPE)
  set(unknown_providers "${unknown_providers}" PARENT_SCOPE)
endfunction()

deb822_field("${SOURCE_DIR}/debian/control" Build-Depends build_depends)
relation_names("${build_depends}" "" plain)
check("debian/control's Build-Depends" "${plain}" OFF build package)
relation_names("${build_depends}" "<!nocheck>" nocheck)
check("debian/control's Build-Depends <!nocheck>" "${nocheck}" OFF suite checks)
deb822_field("${SOURCE_DIR}/debian/tests/control" Depends test_depends)
relation_names("${test_depends}" "" tested)
check("debian/tests/control's Depends" "${tested}" ON build suite)

if(differences AND unknown_providers)
  list(REMOVE_DUPLICATES unknown_providers)
  list(JOIN unknown_providers " " unknown_providers)
  message(STATUS "SKIPPED: a name of the files may be provided by packages that are missing here "
    "(Debian: ${unknown_providers})")
  return()
endif()
if(differences)
  list(JOIN differences "\n  " differences)
  message(FATAL_ERROR "The packages differ from setup.sh's lists, their one home:\n  ${differences}")
endif()
message(STATUS "debian/control and debian/tests/control name setup.sh's packages")
