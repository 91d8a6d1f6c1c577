// The program under test, as the suite's command line names it.
#pragma once

#include <string>
#include <vector>

// This build's program, or a build of it for another architecture (see main).
struct Target {
    std::string program = OSTRAFEL_PROGRAM;
    // The tests' clock library, built for the program's architecture.
    std::string clockLibrary = FAKE_CLOCK_LIBRARY;
    // What starts a program of that architecture here; empty where it runs as it is.
    std::vector<std::string> emulator;
    // The CMake toolchain file that builds for it; empty for this build's compiler.
    std::string toolchain;
};

const Target& target();
