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
    std::chrono::seconds deadline { 0 }; // 0: the tests' Deadline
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

void writeFile(const std::filesystem::path& path, const std::string& text);

// The permission bits of PATH (not following a link), as chmod takes them.
std::filesystem::perms modeOf(const std::filesystem::path& path);

// Makes folder TO a copy of folder FROM (links as links), but for what SKIP
// takes, given each path below FROM, relative to it.
template <typename Skip> void copyTree(const std::filesystem::path& from, const std::filesystem::path& to, Skip skip);

// The paths below FOLDER, relative to it, of all but its folders, sorted.
std::vector<std::string> filesBelow(const std::filesystem::path& folder);

template <typename Skip> void copyTree(const std::filesystem::path& from, const std::filesystem::path& to, Skip skip)
{
    namespace fs = std::filesystem;
    fs::create_directories(to);
    for (auto entry = fs::recursive_directory_iterator(from); entry != fs::recursive_directory_iterator(); ++entry) {
        const fs::path relative = entry->path().lexically_relative(from);
        if (skip(entry->path(), relative)) {
            if (entry->is_directory() && !entry->is_symlink())
                entry.disable_recursion_pending();
            continue;
        }
        const fs::path target = to / relative;
        if (entry->is_symlink())
            fs::copy_symlink(entry->path(), target);
        else if (entry->is_directory())
            fs::create_directories(target);
        else
            fs::copy_file(entry->path(), target, fs::copy_options::overwrite_existing);
    }
}
