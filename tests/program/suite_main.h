// The program under test, as the suite's command line names it.
#pragma once

#include <string>
#include <vector>

// This build's program, an installed one, or a build of it for another
// architecture: whichever the command line names (see main).
struct Target {
    std::string program;
    // The tests' clock library, built for the program's architecture.
    std::string clockLibrary;
    // The tests' call probe, built for the program's architecture too.
    std::string callProbe;
    // What starts a program of that architecture here; empty where it runs as it is.
    std::vector<std::string> emulator;
    // Its Debian architecture, of toolchains/architectures.txt, whose
    // toolchain builds for it; empty for this build's compiler.
    std::string architecture;
    // The build's tree of the program with the settings test's other values,
    // for the same architecture.
    std::string otherSettingsTree;
};

const Target& target();
// The same, for main to fill in. A program of checks that tests none (see
// tests/CMakeLists.txt's ostrafel_add_checks) leaves it empty.
Target& mutableTarget();
