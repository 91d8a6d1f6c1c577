# The settings test's other values, with which the build makes a tree of the
# program for this build's compiler (tests/program), and one for each tested
# architecture (tests/architectures). Format directives, quotes, a
# backslash, characters that build tools, shells and roff treat specially,
# CMake's bracket quote and letters beyond ASCII must all come out as plain
# text.
include("${CMAKE_CURRENT_LIST_DIR}/BuildTrees.cmake")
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
