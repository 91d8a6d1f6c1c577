// A second build tree of this source, for tests of the build itself.
#pragma once

#include "suite_main.h"
#include "this_build.h"

#include <string>
#include <vector>

// A build tree of its own under the tests' folder, in a folder whose name
// holds a space and a letter beyond ASCII, configured from this source with
// this build's generator, and removed afterwards. It builds for the program
// under test, or for the Debian ARCHITECTURE (none: this build's compiler and
// flags).
// Only tests of the configure itself make one, since that configure is
// what they test; a tree whose program a test only runs, the build makes.
class BuildTree {
public:
    explicit BuildTree(std::string architecture = target().architecture);
    ~BuildTree();
    BuildTree(const BuildTree&) = delete;
    BuildTree& operator=(const BuildTree&) = delete;

    // Runs cmake's configure with SETTINGS; its exit status, with all it
    // printed in LOG.
    int configure(const std::vector<std::string>& settings, std::string& log) const;
    // Builds TARGETS, or everything when none are named.
    int build(const std::vector<std::string>& targets, std::string& log) const;

    std::string path;
    // The source it is configured from: this build's, unless a test names another.
    std::string source = thisBuild::sourceDir;

private:
    std::string architecture_;
    // The script that the configure starts from: what CMake found of the
    // same tools in another tree.
    std::string foundTools_;
};
