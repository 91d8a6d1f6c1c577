#include "build_tree.h"

#include "child_process.h"
#include "deadline.h"
#include "read_output.h"
#include "this_build.h"

#include <stdlib.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <utility>

namespace {

int cmake(std::vector<std::string> arguments, std::string& log)
{
    Pipe output = makePipe();
    Launch launch = toolLaunch(thisBuild::cmakeCommand, std::move(arguments));
    launch.output = launch.error = output.write;
    const pid_t child = start(launch);
    closeFd(output.write);
    log = readToEnd(output.read, BuildDeadline);
    const int status = waitForExit(child, BuildDeadline);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The results of CMake's checks of the compiler and linker in the cache
// CACHE, as a script for cmake -C: the cache entries whose help reads
// "Test NAME", whose values are true or false, and the executable format,
// which CMake finds beside the compiler files, and without which Ninja's
// trees cannot link. None when there is no CACHE.
std::string checkResults(const std::string& cache)
{
    std::ifstream file(cache);
    std::string script;
    std::string help;
    for (std::string line; std::getline(file, line); help = line) {
        const std::size_t type = line.find(":INTERNAL=");
        if (type == std::string::npos)
            continue;
        const std::string name = line.substr(0, type);
        if (help == "//Test " + name || name == "CMAKE_EXECUTABLE_FORMAT")
            script
                += "set(" + name + " \"" + line.substr(type + std::strlen(":INTERNAL=")) + "\" CACHE INTERNAL \"\")\n";
    }
    return script;
}

} // namespace

BuildTree::BuildTree(std::string architecture)
    : architecture_(std::move(architecture))
{
    // As many people's folders are named: with a space and letters beyond ASCII.
    std::string pattern = std::string(thisBuild::scratchDir) + "/tree of José-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
    path = pattern;

    // Finding the compiler and linker and checking what they take is most
    // of a configure's time, and a tree with the same tools has done it:
    // this build's, or the one that built the program under test with its
    // toolchain. This tree starts from what CMake found there: the files in
    // which it keeps the compiler and system, which it reads when the cache
    // marks them as its own, and the checks' results.
    namespace fs = std::filesystem;
    const fs::path sameTools
        = architecture_.empty() ? fs::path(thisBuild::binaryDir) : fs::path(target().program).parent_path();
    const fs::path platform = fs::path("CMakeFiles") / thisBuild::cmakeVersion;
    fs::create_directories(path / platform);
    for (const char* file : { "CMakeSystem.cmake", "CMakeCXXCompiler.cmake" }) {
        std::error_code missing; // then CMake finds them again
        fs::copy_file(sameTools / platform / file, path / platform / file, missing);
    }
    foundTools_ = path + "/found tools.cmake";
    std::ofstream(foundTools_) << checkResults((sameTools / "CMakeCache.txt").string())
                               << "set(CMAKE_PLATFORM_INFO_INITIALIZED 1 CACHE INTERNAL \"\")\n";
}

BuildTree::~BuildTree()
{
    std::filesystem::remove_all(path);
}

int BuildTree::configure(const std::vector<std::string>& settings, std::string& log) const
{
    // A tree for another architecture is built with the Debian toolchain;
    // one for this build's, with this build's compiler and flags.
    std::vector<std::string> arguments { "-C", foundTools_, "-S", source, "-B", path, "-G", thisBuild::cmakeGenerator };
    if (architecture_.empty())
        arguments.insert(arguments.end(),
            { std::string("-DCMAKE_CXX_COMPILER=") + thisBuild::cxxCompiler,
                std::string("-DCMAKE_CXX_FLAGS=") + thisBuild::cxxFlags,
                std::string("-DCMAKE_EXE_LINKER_FLAGS=") + thisBuild::linkerFlags,
                std::string("-DOSTRAFEL_GIVEN_HARDENING=") + thisBuild::givenHardening });
    else
        arguments.insert(arguments.end(),
            { std::string("-DCMAKE_TOOLCHAIN_FILE=") + thisBuild::sourceDir + "/toolchains/debian.cmake",
                "-DOSTRAFEL_DEBIAN_ARCHITECTURE=" + architecture_ });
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
