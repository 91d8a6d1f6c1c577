# The settings test's other values, with which the build makes a tree of the
# program for this build's compiler here, and one for each tested
# architecture (cmake/Architectures.cmake). Format directives, quotes, a
# backslash, characters that build tools, shells and roff treat specially,
# CMake's bracket quote and letters beyond ASCII must all come out as plain
# text.
include(cmake/BuildTrees.cmake)
set(ostrafel_other_site_host [===[%n%s "quoted" back\slash $(HOME) #; 'q' `b` ^~-x ]==] ünï.例え.jp]===])
set(ostrafel_other_success_rate 37)
set(ostrafel_other_trial_count 50)

# Adds the target NAME, which builds in TREE the program with the other
# values, for the compiler that the cache lines COMPILER set.
function(ostrafel_add_other_settings_tree name tree compiler)
  set(settings "${compiler}")
  ostrafel_append_cache_setting(settings OSTRAFEL_SITE_HOST STRING "${ostrafel_other_site_host}")
  ostrafel_append_cache_setting(settings OSTRAFEL_SUCCESS_RATE STRING "${ostrafel_other_success_rate}")
  ostrafel_append_cache_setting(settings OSTRAFEL_TRIAL_COUNT STRING "${ostrafel_other_trial_count}")
  ostrafel_append_cache_setting(settings CMAKE_BUILD_TYPE STRING "${CMAKE_BUILD_TYPE}")
  ostrafel_append_cache_setting(settings CMAKE_COMPILE_WARNING_AS_ERROR BOOL "${CMAKE_COMPILE_WARNING_AS_ERROR}")
  ostrafel_append_cache_setting(settings BUILD_TESTING BOOL OFF)
  ostrafel_add_build_tree(${name} "${tree}" "${settings}" ostrafel)
endfunction()

# Their folders' names hold a space and a letter beyond ASCII, as many
# people's do.
set(ostrafel_other_settings_folder "other settings of José")
set(ostrafel_other_settings_tree "${CMAKE_CURRENT_BINARY_DIR}/${ostrafel_other_settings_folder}")
set(compiler "")
ostrafel_append_cache_setting(compiler CMAKE_CXX_COMPILER FILEPATH "${CMAKE_CXX_COMPILER}")
ostrafel_append_cache_setting(compiler CMAKE_CXX_FLAGS STRING "${CMAKE_CXX_FLAGS}")
ostrafel_append_cache_setting(compiler CMAKE_EXE_LINKER_FLAGS STRING "${CMAKE_EXE_LINKER_FLAGS}")
ostrafel_add_other_settings_tree(ostrafel_other_settings "${ostrafel_other_settings_tree}" "${compiler}")
