// What the package checks share: the tools they find on the PATH, run in a
// folder of their choice in the C locale, and the files they walk.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// Why a check that runs the tools NAMES, each as "TOOL PACKAGE", cannot run
// here: the first that is missing, and the Debian package that brings it;
// "" when every one is on the PATH.
std::string missingTool(const std::vector<std::string>& names);

struct Tool {
    Tool(std::string name, std::vector<std::string> words)
        : program(std::move(name))
        , arguments(std::move(words))
    {
    }
    std::string program;
    std::vector<std::string> arguments;
    // Where it runs; this process's own folder when empty.
    std::filesystem::path folder;
    // Set in its environment as NAME=VALUE, besides LC_ALL=C.
    std::vector<std::string> environment;
    // Variables of this process's environment that it runs without.
    std::vector<std::string> unset;
    // 0: the package steps' own: BuildDeadline, as lintian alone takes
    // minutes on two loaded cores.
    std::chrono::seconds deadline { 0 };
};

struct Ran {
    std::string output;
    std::string error;
    int status = 0; // as waitpid gives it
    // What it was and all it said, for a failure's message.
    std::string said() const;
    std::string command;
};

// Runs TOOL to its end; a tool that is missing fails the test.
Ran runTool(const Tool& tool);

// Passes when the tool exited with status 0, and otherwise says what it said.
testing::AssertionResult ranWell(const Ran& ran);

// Writes TEXT as the file PATH, making its folder.
void writeFile(const std::filesystem::path& path, const std::string& text);

// The permission bits of PATH (not following a link), as chmod takes them.
std::filesystem::perms modeOf(const std::filesystem::path& path);

// The paths below FOLDER, relative to it, of all but its folders, sorted.
std::vector<std::string> filesBelow(const std::filesystem::path& folder);
