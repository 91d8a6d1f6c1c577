# Started by the suite as it starts the program, blocked in a read or a poll,
# so that the /proc watch learns what the kernel shows for each. A build for
# another architecture makes its own, as for the clock library.
if(NOT WIN32)
  ostrafel_program(blocking_probe blocking_probe.cpp)
endif()
