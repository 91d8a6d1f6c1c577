/*
 * Makes a uniquely named scratch folder, runs CMake as a child process to configure and build this
 * source in it, and deletes the folder with the object. A configure has to succeed before a build,
 * which works from what it left in the folder. Both return CMake's exit status and replace the log
 * with what it printed.
 */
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
#include <stdexcept>
#include <utility>

namespace {

int cmake(std::vector<std::string> arguments, std::string& log)
{
    Pipe output = makePipe();
    Launch launch = toolLaunch(thisBuild::cmakeCommand, std::move(arguments));
    launch.output = launch.error = output.write;
    const pid_t child = start(launch);
    // While this process holds a write end too, the read below cannot meet end of file.
    closeFd(output.write);
    // Read before waiting: a child that fills the pipe blocks until someone reads, and would not
    // exit.
    log = readToEnd(output.read, BuildDeadline);
    const int status = waitForExit(child, BuildDeadline);
    // A child ended by a signal gives -1, which no exit status (0 to 255) can equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

BuildTree::BuildTree(std::string architecture)
    : architecture_(std::move(architecture))
{
    // As many people's folders are named: with a space and letters beyond ASCII.
    std::string pattern = std::string(thisBuild::scratchDir) + "/tree of José-XXXXXX";
    // mkdtemp overwrites the six X's in place, so pattern holds the real name only after it
    // succeeds.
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
    // A tree for another architecture is built with the Debian toolchain;
    // one for this build's, with this build's compiler and flags.
    std::vector<std::string> arguments { "-S", thisBuild::sourceDir, "-B", path, "-G", thisBuild::cmakeGenerator };
    if (architecture_.empty())
        arguments.insert(arguments.end(),
            { std::string("-DCMAKE_CXX_COMPILER=") + thisBuild::cxxCompiler,
                std::string("-DCMAKE_CXX_FLAGS=") + thisBuild::cxxFlags,
                std::string("-DCMAKE_EXE_LINKER_FLAGS=") + thisBuild::linkerFlags });
    else
        arguments.insert(arguments.end(),
            { std::string("-DCMAKE_TOOLCHAIN_FILE=") + thisBuild::sourceDir + "/toolchains/debian.cmake",
                "-DOSTRAFEL_DEBIAN_ARCHITECTURE=" + architecture_ });
    // These go last because CMake keeps the last -D given for a name, so a caller's setting
    // overrides one above.
    arguments.insert(arguments.end(), settings.begin(), settings.end());
    return cmake(arguments, log);
}

int BuildTree::build(const std::vector<std::string>& targets, std::string& log) const
{
    std::vector<std::string> arguments { "--build", path };
    // Two names, a and b, become --target a --target b; with none, CMake builds its default
    // target.
    for (const std::string& name : targets) {
        arguments.emplace_back("--target");
        arguments.push_back(name);
    }
    return cmake(arguments, log);
}
