// Starts the built program, or a tool, as a child process with the standard
// streams a test chooses, and collects what it writes.
#pragma once

#include "deadline.h"
#include "suite_main.h"

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

constexpr int Default = -2;

struct Launch {
    std::string program = target().program;
    // Started before the program, with the program's path as an argument.
    std::vector<std::string> emulator = target().emulator;
    std::vector<std::string> arguments;
    // Added to the tests' own environment, as NAME=VALUE.
    std::vector<std::string> environment;
    // The second the program's clock reads; the real clock when empty. The
    // test fails, saying so, when the library below cannot pin it.
    std::optional<long long> clock;
    // The library that sets that clock, preloaded into the program.
    std::string clockLibrary = target().clockLibrary;
    // The child's descriptors 0, 1 and 2. -1 leaves one closed; Default is
    // /dev/null, except that run() reads output and error left Default itself.
    int input = Default;
    int output = Default;
    int error = Default;
    bool ignoreSigpipe = false;
};

// A launch of a tool of the build machine, such as cmake or groff, in the C
// locale, so that what it says reads the same in any language.
Launch toolLaunch(const std::string& program, std::vector<std::string> arguments);

// The program NAME on the tests' PATH, or "" where there is none.
std::string onPath(const std::string& name);

// Starts the child; the caller keeps its own descriptors and closes them.
pid_t start(const Launch& launch);

// Waits for the child to end and returns its wait status; a child that has
// not ended within the tests' deadline is killed and the test fails.
int waitForExit(pid_t child, std::chrono::seconds deadline = Deadline);

struct Pipe {
    int read = -1;
    int write = -1;
};
Pipe makePipe();
void closeFd(int& fd);

struct Result {
    std::string output;
    std::string error;
    int status = 0; // as waitpid gives it
};

// Runs the program to its end, filling in the descriptors left as Default,
// within DEADLINE.
Result run(Launch launch, std::chrono::seconds deadline = Deadline);
