/*
 * Finds and runs the command-line tools that the package tests drive, and handles the files they
 * write and compare. A test asks missingTool first and skips on its answer, then passes what
 * runTool returns to ranWell, whose failure carries the command, its status and all it printed. A
 * tool that cannot be found fails the test at once.
 */
#include "package_tools.h"

#include "assertions.h"
#include "child_process.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

// Each entry is a program, a space and its Debian package: "dh debhelper" looks for dh and names
// debhelper. The first one missing is returned, and "" when none is.
std::string missingTool(const std::vector<std::string>& names)
{
    for (const std::string& entry : names) {
        const std::string tool = entry.substr(0, entry.find(' '));
        if (onPath(tool).empty())
            return tool + " is missing (Debian: " + entry.substr(entry.find(' ') + 1) + ")";
    }
    return "";
}

std::string Ran::said() const
{
    return command + " (" + describeStatus(status) + ") said:\n" + output + error;
}

Ran runTool(const Tool& tool)
{
    Ran ran;
    for (const std::string& word : tool.arguments)
        ran.command += (ran.command.empty() ? "" : " ") + word;
    ran.command = tool.program + " " + ran.command;
    if (!tool.folder.empty())
        ran.command = "in " + tool.folder.string() + ": " + ran.command;
    const std::string program = tool.program.find('/') == std::string::npos ? onPath(tool.program) : tool.program;
    const std::string env = onPath("env");
    if (program.empty() || env.empty()) {
        ADD_FAILURE() << tool.program << " is not on the PATH";
        ran.status = -1;
        return ran;
    }
    // env runs it without the variables that it must not see, and sh in its folder.
    std::vector<std::string> arguments;
    for (const std::string& name : tool.unset)
        arguments.insert(arguments.end(), { "-u", name });
    // sh takes the folder as $0 and the program with its arguments as "$@", so no path is quoted
    // into the script. exec leaves the program's own status as the result; a failed cd runs
    // nothing.
    arguments.insert(arguments.end(),
        { "/bin/sh", "-c", R"(cd "$0" && exec "$@")", tool.folder.empty() ? "." : tool.folder.string(), program });
    arguments.insert(arguments.end(), tool.arguments.begin(), tool.arguments.end());
    Launch launch = toolLaunch(env, arguments);
    launch.environment.insert(launch.environment.end(), tool.environment.begin(), tool.environment.end());
    const std::chrono::seconds deadline = tool.deadline.count() > 0 ? tool.deadline : BuildDeadline;

    const Result result = run(launch, deadline);
    ran.output = result.output;
    ran.error = result.error;
    ran.status = result.status;
    return ran;
}

testing::AssertionResult ranWell(const Ran& ran)
{
    if (exitedWith(ran.status, 0))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << ran.said();
}

void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    // A failed open shows here too, as the stream stays failed.
    if (!file.flush())
        ADD_FAILURE() << "cannot write " << path;
}

fs::perms modeOf(const fs::path& path)
{
    return fs::symlink_status(path).permissions() & fs::perms::mask;
}

std::vector<std::string> filesBelow(const fs::path& folder)
{
    std::vector<std::string> files;
    // A link to a folder is listed as itself and not entered; empty folders leave no trace.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_symlink() || !entry.is_directory())
            files.push_back(entry.path().lexically_relative(folder).string());
    std::sort(files.begin(), files.end());
    return files;
}
