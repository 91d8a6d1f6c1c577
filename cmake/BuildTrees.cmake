# Trees of this source that the build configures and builds, as steps of its
# own, for the tests that run their programs.
include(ExternalProject)

# Appends to the variable OUT a line of CMake that sets the cache entry NAME
# of TYPE to VALUE, over what it holds, whatever VALUE's text.
function(ostrafel_append_cache_setting out name type value)
  foreach(special IN ITEMS "\\" "\"" "$")
    string(REPLACE "${special}" "\\${special}" value "${value}")
  endforeach()
  set(${out} "${${out}}set(${name} \"${value}\" CACHE ${type} \"\" FORCE)\n" PARENT_SCOPE)
endfunction()

# Adds the target NAME, which configures TREE with the cache lines SETTINGS
# (of ostrafel_append_cache_setting) and builds its targets TARGETS there.
#
# The settings go in a script, TREE-settings.cmake, that sets them in that
# tree's cache, over what it holds, at each configure of that tree, which a
# change of them starts. ExternalProject would put them in code of its own
# that it evaluates, quoted in a way that some host names end.
function(ostrafel_add_build_tree name tree settings)
  set(script "${tree}-settings.cmake")
  # The targets too, so that a tree configured before one of them was added
  # to the project is configured again, which gives it that target.
  string(PREPEND settings "# Builds: ${ARGN}\n")
  set(written "")
  if(EXISTS "${script}")
    file(READ "${script}" written)
  endif()
  if(NOT written STREQUAL settings)
    file(WRITE "${script}" "${settings}")
  endif()

  # The build of that tree runs at every build, to follow the sources. Under
  # make it is a recursive make, which shares this build's jobs.
  if(CMAKE_GENERATOR MATCHES "Make")
    set(build "$(MAKE)" ${ARGN})
  else()
    list(TRANSFORM ARGN PREPEND "--target;" OUTPUT_VARIABLE targets)
    set(build "${CMAKE_COMMAND}" --build <BINARY_DIR> ${targets})
  endif()
  # The source is here: no download, which also keeps ExternalProject from
  # looking for it by a glob of its path, which brackets in it would spoil.
  ExternalProject_Add(${name}
    SOURCE_DIR "${PROJECT_SOURCE_DIR}"
    DOWNLOAD_COMMAND ""
    BINARY_DIR "${tree}"
    PREFIX "${tree}-steps"
    CMAKE_ARGS -C "${script}"
    BUILD_COMMAND ${build}
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")
  ExternalProject_Add_StepDependencies(${name} configure "${script}")
endfunction()
