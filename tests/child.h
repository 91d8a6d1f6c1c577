// Starts the built program as a child process with the standard streams a
// test chooses, and collects what it writes.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

// The build settings the program under test was built with.
struct Settings {
    std::string version;
    std::string siteHost;
    int successRate;
    int trialCount;
};

const Settings& builtSettings();

// The report that a run seeded with SEED prints, worked out with this
// process's own C library generator, which the program shares.
std::string expectedReport(const Settings& settings, unsigned int seed);

// The rolls that the generator yields for SEED.
std::vector<int> rollsFor(unsigned int seed, int count);

// A second of late 2026: a clock whose report the tests know.
constexpr long long SomeSecond = 1797000000;

constexpr int Default = -2;

struct Launch {
    std::string program = OSTRAFEL_PROGRAM;
    std::vector<std::string> arguments;
    // The second the program's clock reads; the real clock when empty.
    std::optional<long long> clock;
    // The library that sets that clock, preloaded into the program.
    std::string clockLibrary = FAKE_CLOCK_LIBRARY;
    // The child's descriptors 0, 1 and 2. -1 leaves one closed; Default is
    // /dev/null, except that run() reads output and error left Default itself.
    int input = Default;
    int output = Default;
    int error = Default;
    bool ignoreSigpipe = false;
};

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
    int status; // as waitpid gives it
};

// Runs the program to its end, filling in the descriptors left as Default.
Result run(Launch launch);

std::string describeStatus(int status);

// A build tree of its own under the tests' folder, configured from this source
// with this build's compiler and generator, and removed afterwards.
class BuildTree {
public:
    BuildTree();
    ~BuildTree();
    BuildTree(const BuildTree&) = delete;
    BuildTree& operator=(const BuildTree&) = delete;

    // Runs cmake's configure with SETTINGS; its exit status, with all it
    // printed in LOG.
    int configure(const std::vector<std::string>& settings, std::string& log) const;
    // Builds TARGETS, or everything when none are named.
    int build(const std::vector<std::string>& targets, std::string& log) const;

    std::string path;
};
