// Starts the built program as a child process with the standard streams a
// test chooses, and collects what it writes.
#pragma once

#include <sys/types.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

// The build settings the program under test was built with.
struct Settings {
    std::string version;
    std::string siteHost;
    int successRate = 0;
    int trialCount = 0;
};

const Settings& builtSettings();

// The lines of a whole report: the banner, the rate line and a line a roll.
int reportLines(const Settings& settings);

// The program under test: this build's, or a build of it for another
// architecture, as the suite's command line names it (see main).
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

// The report that a run seeded with SEED prints, worked out with this
// process's own C library generator, which the program shares.
std::string expectedReport(const Settings& settings, unsigned int seed);

// The rolls that the generator yields for SEED.
std::vector<int> rollsFor(unsigned int seed, int count);

// A second of late 2026: a clock whose report the tests know.
constexpr long long SomeSecond = 1797000000;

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

// Starts the child; the caller keeps its own descriptors and closes them.
pid_t start(const Launch& launch);

// Waits for the child to end and returns its wait status; a child that has
// not ended within the tests' deadline is killed and the test fails.
int waitForExit(pid_t child);

// Reads FD until end of file (or EIO, as a terminal gives once its last
// user has gone) and closes it.
std::string readToEnd(int fd);

// Reads FD until TEXT holds LINES line feeds; false when the stream ended
// or the deadline passed first.
bool readLines(int fd, std::string& text, int lines);

// True once the child sits blocked reading its standard input, or waiting for
// it to be ready; false when it ended, or the deadline passed, first.
bool waitUntilReadingInput(pid_t child);

// True where the kernel shows which system call a process is blocked in.
bool canSeeBlockedCalls();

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

// Runs the program to its end, filling in the descriptors left as Default.
Result run(Launch launch);

std::string describeStatus(int status);

// Passes when STATUS, as waitpid gives it, is an exit with CODE.
testing::AssertionResult exitedWith(int status, int code);

// Passes when the run exited with status 0 and wrote nothing on standard error.
testing::AssertionResult endedCleanly(const Result& result);

// A build tree of its own under the tests' folder, in a folder whose name
// holds a space and a letter beyond ASCII, configured from this source with
// this build's generator, and removed afterwards. It builds for the program
// under test, or with TOOLCHAIN (none: this build's compiler and flags).
class BuildTree {
public:
    explicit BuildTree(std::string toolchain = target().toolchain);
    ~BuildTree();
    BuildTree(const BuildTree&) = delete;
    BuildTree& operator=(const BuildTree&) = delete;

    // Runs cmake's configure with SETTINGS; its exit status, with all it
    // printed in LOG.
    int configure(const std::vector<std::string>& settings, std::string& log) const;
    // Builds TARGETS, or everything when none are named.
    int build(const std::vector<std::string>& targets, std::string& log) const;

    std::string path;

private:
    std::string toolchain_;
};
