# Preloaded into the program by the tests, so that a run has a known clock.
# A build for another architecture makes its own, for the suite of the build
# tree that tests it.
if(NOT WIN32)
  add_library(fake_clock MODULE fake_clock.cpp)
  target_compile_features(fake_clock PRIVATE cxx_std_17)
  target_link_libraries(fake_clock PRIVATE ostrafel_warnings)
endif()
