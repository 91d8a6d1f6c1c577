#include "child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>
#include <utility>

namespace {

// Generous, for loaded machines: a deadline only stops a program that hangs.
constexpr auto Deadline = std::chrono::seconds(60);

[[noreturn]] void failInChild(const char* what)
{
    const std::string message = std::string("test child: ") + what + ": " + std::strerror(errno) + "\n";
    (void)!write(STDERR_FILENO, message.data(), message.size());
    _exit(127);
}

std::vector<std::string> environmentFor(const Launch& launch)
{
    std::vector<std::string> environment = launch.environment;
    std::string asanOptions = "verify_asan_link_order=0";
    std::string inheritedLibraryPath;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        const std::string name = variable.substr(0, variable.find('=') + 1);
        const auto setHere = [&name](const std::string& given) { return given.rfind(name, 0) == 0; };
        if (name == "LD_PRELOAD=" || name == "FAKE_CLOCK_SECONDS="
            || std::any_of(launch.environment.begin(), launch.environment.end(), setHere))
            continue;
        if (variable.rfind("ASAN_OPTIONS=", 0) == 0) {
            asanOptions = variable.substr(13) + ":" + asanOptions;
            continue;
        }
        if (launch.clock && name == "LD_LIBRARY_PATH=") {
            inheritedLibraryPath = variable.substr(name.size());
            continue;
        }
        environment.push_back(variable);
    }
    if (launch.clock) {
        // The loader splits LD_PRELOAD at spaces as well as colons, but the
        // library path at colons and semicolons only: so the library goes by
        // its file name, found in its folder, whose path may hold spaces.
        const std::filesystem::path library = std::filesystem::absolute(launch.clockLibrary);
        // An emulator gives the preload to the program it starts alone: a
        // dynamically linked one (Debian 12's qemu-user) would otherwise be
        // handed the foreign library by its own loader, which says on
        // standard error that it cannot load it.
        const std::string preload = "LD_PRELOAD=" + library.filename().string();
        environment.push_back(launch.emulator.empty() ? preload : "QEMU_SET_ENV=" + preload);
        environment.push_back("LD_LIBRARY_PATH=" + library.parent_path().string()
            + (inheritedLibraryPath.empty() ? "" : ":" + inheritedLibraryPath));
        environment.push_back("FAKE_CLOCK_SECONDS=" + std::to_string(*launch.clock));
        // A sanitizer runtime would otherwise refuse to start behind the preload.
        environment.push_back("ASAN_OPTIONS=" + asanOptions);
    }
    return environment;
}

std::vector<char*> pointersTo(std::vector<std::string>& texts)
{
    std::vector<char*> pointers(texts.size() + 1, nullptr);
    // Only a string that is not const yields the char* that execve takes.
    // cppcheck-suppress constParameterReference
    std::transform(texts.begin(), texts.end(), pointers.begin(), [](std::string& text) { return text.data(); });
    return pointers;
}

} // namespace

const Settings& builtSettings()
{
    static const Settings settings { EXPECTED_VERSION, EXPECTED_SITE_HOST, EXPECTED_SUCCESS_RATE,
        EXPECTED_TRIAL_COUNT };
    return settings;
}

int reportLines(const Settings& settings)
{
    return 2 + settings.trialCount;
}

namespace {

Target& mutableTarget()
{
    static Target tested;
    return tested;
}

} // namespace

const Target& target()
{
    return mutableTarget();
}

// Besides GoogleTest's flags, the suite takes the program it tests:
//   --program=PATH --clock-library=PATH [--emulator=WORD ...] [--toolchain=FILE]
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    Target& tested = mutableTarget();
    const std::pair<const char*, std::string*> flags[] = { { "--program=", &tested.program },
        { "--clock-library=", &tested.clockLibrary }, { "--toolchain=", &tested.toolchain } };
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        bool known = false;
        for (const auto& [flag, value] : flags)
            if (argument.rfind(flag, 0) == 0) {
                *value = argument.substr(std::strlen(flag));
                known = true;
            }
        if (argument.rfind("--emulator=", 0) == 0) {
            tested.emulator.push_back(argument.substr(std::strlen("--emulator=")));
            known = true;
        }
        if (!known) {
            std::fprintf(stderr, "%s: unknown argument '%s'\n", argv[0], argv[i]);
            return 2;
        }
    }
    return RUN_ALL_TESTS();
}

std::vector<int> rollsFor(unsigned int seed, int count)
{
    std::srand(seed);
    std::vector<int> rolls;
    for (int i = 0; i < count; ++i)
        rolls.push_back(std::rand() % 100);
    return rolls;
}

std::string expectedReport(const Settings& settings, unsigned int seed)
{
    std::string report = "Ostrafel " + settings.version + " (" + settings.siteHost + ")\n";
    report += "ChaosSuccessRate = " + std::to_string(settings.successRate) + "\n";
    for (const int roll : rollsFor(seed, settings.trialCount)) {
        report += "Random = " + std::to_string(roll);
        report += roll < settings.successRate ? "  - Mix Success!!!\n" : "  - Mix Fail\n";
    }
    return report;
}

Pipe makePipe()
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    return Pipe { fds[0], fds[1] };
}

void closeFd(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

Launch toolLaunch(const std::string& program, std::vector<std::string> arguments)
{
    Launch launch;
    launch.program = program;
    launch.emulator.clear();
    launch.arguments = std::move(arguments);
    launch.environment = { "LC_ALL=C" };
    return launch;
}

namespace {

// Why the clock could not be pinned through the clock library of LAUNCH:
// empty when it can. A library that is not preloaded leaves the program on
// the real clock and says nothing that a test checks, so the first launch
// with a clock through each library tries it with a run whose rolls are known.
std::string clockProblem(const Launch& launch)
{
    static std::map<std::string, std::string> problems;
    const auto [known, added] = problems.try_emplace(launch.clockLibrary);
    if (!added)
        return known->second;
    Launch probe;
    probe.emulator = launch.emulator;
    probe.clockLibrary = launch.clockLibrary;
    probe.clock = SomeSecond;
    const Result result = run(probe);
    std::vector<int> rolls;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Random = ", 0) == 0)
            rolls.push_back(static_cast<int>(std::strtol(line.c_str() + std::strlen("Random = "), nullptr, 10)));
    if (rolls.empty() || rolls != rollsFor(static_cast<unsigned int>(SomeSecond), static_cast<int>(rolls.size())))
        known->second = "the clock was not pinned: " + probe.program + ", with " + probe.clockLibrary
            + " preloaded (its folder's path must not hold ':' or ';') and its clock at " + std::to_string(SomeSecond)
            + ", did not roll that second's numbers (" + describeStatus(result.status) + ").\nIts output:\n"
            + result.output + "Its errors:\n" + result.error;
    return known->second;
}

} // namespace

pid_t start(const Launch& launch)
{
    if (launch.clock) {
        const std::string problem = clockProblem(launch);
        if (!problem.empty())
            ADD_FAILURE() << problem;
    }
    std::vector<std::string> argumentTexts = launch.emulator;
    argumentTexts.push_back(launch.program);
    argumentTexts.insert(argumentTexts.end(), launch.arguments.begin(), launch.arguments.end());
    std::vector<std::string> environmentTexts = environmentFor(launch);
    std::vector<char*> arguments = pointersTo(argumentTexts);
    std::vector<char*> environment = pointersTo(environmentTexts);

    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (child > 0)
        return child;

    // Lift the chosen descriptors clear of 0 to 2 before placing them, so that
    // none is overwritten by another's dup2.
    int wanted[3] = { launch.input, launch.output, launch.error };
    int lifted[3];
    for (int i = 0; i < 3; ++i) {
        if (wanted[i] == Default)
            wanted[i] = open("/dev/null", O_RDWR | O_CLOEXEC);
        lifted[i] = wanted[i] < 0 ? -1 : fcntl(wanted[i], F_DUPFD_CLOEXEC, 10);
        if (wanted[i] >= 0 && lifted[i] < 0)
            failInChild("fcntl");
    }
    for (int i = 0; i < 3; ++i) {
        if (lifted[i] < 0)
            close(i);
        else if (dup2(lifted[i], i) < 0)
            failInChild("dup2");
    }
    signal(SIGPIPE, launch.ignoreSigpipe ? SIG_IGN : SIG_DFL);
    execve(arguments[0], arguments.data(), environment.data());
    failInChild("execve");
}

int waitForExit(pid_t child)
{
    const auto giveUp = std::chrono::steady_clock::now() + Deadline;
    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child)
            return status;
        if (ended < 0)
            throw std::runtime_error(std::string("waitpid: ") + std::strerror(errno));
        if (std::chrono::steady_clock::now() > giveUp) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ADD_FAILURE() << "the program did not end, and was killed";
            return status;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

namespace {

// Appends what FD has to TEXT, waiting for it up to GIVEUP; false at end of
// file or once the deadline has passed.
bool readSome(int fd, std::string& text, std::chrono::steady_clock::time_point giveUp)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
    if (left.count() <= 0)
        return false;
    pollfd ready { fd, POLLIN, 0 };
    const int polled = poll(&ready, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno == EINTR)
        return true;
    if (polled <= 0)
        return false;
    char buffer[4096];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR)
        return true;
    if (got <= 0)
        return false;
    text.append(buffer, static_cast<std::size_t>(got));
    return true;
}

} // namespace

std::string readToEnd(int fd)
{
    const auto giveUp = std::chrono::steady_clock::now() + Deadline;
    std::string text;
    while (readSome(fd, text, giveUp)) { }
    EXPECT_LT(std::chrono::steady_clock::now(), giveUp) << "the program's output did not end";
    closeFd(fd);
    return text;
}

bool readLines(int fd, std::string& text, int lines)
{
    const auto giveUp = std::chrono::steady_clock::now() + Deadline;
    const auto count = [&text] { return std::count(text.begin(), text.end(), '\n'); };
    while (count() < lines)
        if (!readSome(fd, text, giveUp))
            return false;
    return true;
}

bool canSeeBlockedCalls()
{
    std::ifstream calls("/proc/self/syscall");
    std::string first;
    return static_cast<bool>(calls >> first);
}

namespace {

// True when LINE of /proc/PID/syscall shows a process blocked reading its
// standard input, or polling one descriptor, as the program does only while
// it waits for its standard input to be ready. The numbers are the build
// machine's (an emulator makes the machine's calls), and on 64-bit x86 also
// those of 32-bit x86, whose programs run there as they are.
bool blockedOnInput(const std::string& line)
{
    std::istringstream fields(line);
    long number = -1;
    std::string first;
    std::string second;
    fields >> number >> first >> second;
    struct Call {
        long number;
        bool isRead; // else a poll, of one descriptor
    };
    static const Call calls[] = {
        { SYS_read, true },
#ifdef SYS_poll
        { SYS_poll, false },
#endif
        { SYS_ppoll, false },
#ifdef __x86_64__
        { 3, true }, { 168, false }, { 309, false }, { 414, false }, // i386 read, poll, ppoll, ppoll_time64
#endif
    };
    const Call* const call = std::find_if(
        std::begin(calls), std::end(calls), [number](const Call& known) { return known.number == number; });
    if (call == std::end(calls))
        return false;
    return call->isRead ? first == "0x0" : second == "0x1";
}

} // namespace

bool waitUntilReadingInput(pid_t child)
{
    const std::string proc = "/proc/" + std::to_string(child);
    const auto giveUp = std::chrono::steady_clock::now() + Deadline;
    while (std::chrono::steady_clock::now() < giveUp) {
        std::ifstream statFile(proc + "/stat");
        std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
        const auto afterName = stat.rfind(')');
        if (afterName == std::string::npos || stat.compare(afterName, 3, ") Z") == 0)
            return false; // ended, or gone
        std::ifstream callFile(proc + "/syscall");
        std::string call;
        std::getline(callFile, call);
        if (blockedOnInput(call))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

Result run(Launch launch)
{
    int devNull = -1;
    if (launch.input == Default)
        launch.input = devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    Pipe output;
    if (launch.output == Default) {
        output = makePipe();
        launch.output = output.write;
    }
    Pipe error;
    if (launch.error == Default) {
        error = makePipe();
        launch.error = error.write;
    }
    const pid_t child = start(launch);
    closeFd(devNull);
    closeFd(output.write);
    closeFd(error.write);

    // The error stream holds a line at most, so it cannot fill its pipe while
    // the output is read to its end first.
    Result result;
    if (output.read >= 0)
        result.output = readToEnd(output.read);
    if (error.read >= 0)
        result.error = readToEnd(error.read);
    result.status = waitForExit(child);
    return result;
}

std::string describeStatus(int status)
{
    std::ostringstream text;
    if (WIFEXITED(status))
        text << "exit status " << WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        text << "killed by signal " << WTERMSIG(status) << " (" << strsignal(WTERMSIG(status)) << ")";
    else
        text << "wait status " << status;
    return text.str();
}

testing::AssertionResult exitedWith(int status, int code)
{
    if (WIFEXITED(status) && WEXITSTATUS(status) == code)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << describeStatus(status) << ", not exit status " << code;
}

testing::AssertionResult endedCleanly(const Result& result)
{
    testing::AssertionResult exited = exitedWith(result.status, 0);
    if (!exited)
        return exited;
    if (!result.error.empty())
        return testing::AssertionFailure() << "it wrote on standard error: " << result.error;
    return testing::AssertionSuccess();
}

namespace {

int cmake(std::vector<std::string> arguments, std::string& log)
{
    Pipe output = makePipe();
    Launch launch = toolLaunch(CMAKE_COMMAND_PATH, std::move(arguments));
    launch.output = launch.error = output.write;
    const pid_t child = start(launch);
    closeFd(output.write);
    log = readToEnd(output.read);
    const int status = waitForExit(child);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

BuildTree::BuildTree(std::string toolchain)
    : toolchain_(std::move(toolchain))
{
    // As many people's folders are named: with a space and letters beyond ASCII.
    std::string pattern = std::string(SCRATCH_DIR) + "/tree of José-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
    path = pattern;
}

BuildTree::~BuildTree()
{
    std::filesystem::remove_all(path);
}

int BuildTree::configure(const std::vector<std::string>& settings, std::string& log) const
{
    // A tree for another architecture is built with its toolchain; one for
    // this build's, with this build's compiler and flags.
    std::vector<std::string> arguments { "-S", SOURCE_DIR, "-B", path, "-G", CMAKE_GENERATOR_NAME };
    if (toolchain_.empty())
        arguments.insert(arguments.end(),
            { std::string("-DCMAKE_CXX_COMPILER=") + CXX_COMPILER, std::string("-DCMAKE_CXX_FLAGS=") + CXX_FLAGS,
                std::string("-DCMAKE_EXE_LINKER_FLAGS=") + LINKER_FLAGS });
    else
        arguments.push_back("-DCMAKE_TOOLCHAIN_FILE=" + toolchain_);
    arguments.insert(arguments.end(), settings.begin(), settings.end());
    return cmake(arguments, log);
}

int BuildTree::build(const std::vector<std::string>& targets, std::string& log) const
{
    std::vector<std::string> arguments { "--build", path };
    for (const std::string& name : targets) {
        arguments.emplace_back("--target");
        arguments.push_back(name);
    }
    return cmake(arguments, log);
}
