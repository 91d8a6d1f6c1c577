# Started by the suite as it starts the program, to learn how a call that
# the program makes behaves there (call_probe.cpp). A build for another
# architecture makes its own, as for the clock library.
if(NOT WIN32)
  ostrafel_program(call_probe call_probe.cpp)
endif()
