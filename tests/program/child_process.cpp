#include "child_process.h"

#include "assertions.h"
#include "deadline.h"
#include "expected_report.h"
#include "read_output.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

namespace {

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

std::string onPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path == nullptr ? "" : path);
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string candidate = folder + "/" + name;
        if (!folder.empty() && access(candidate.c_str(), X_OK) == 0 && std::filesystem::is_regular_file(candidate))
            return candidate;
    }
    return "";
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

int waitForExit(pid_t child, std::chrono::seconds deadline)
{
    const auto giveUp = std::chrono::steady_clock::now() + deadline;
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

Result run(Launch launch, std::chrono::seconds deadline)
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

    // Both streams at once, as a tool may fill either pipe while the other
    // is read.
    Result result;
    std::thread errorReader;
    if (error.read >= 0)
        errorReader = std::thread([&] { result.error = readToEnd(error.read, deadline); });
    if (output.read >= 0)
        result.output = readToEnd(output.read, deadline);
    if (errorReader.joinable())
        errorReader.join();
    result.status = waitForExit(child, deadline);
    return result;
}
