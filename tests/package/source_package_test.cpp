// Debian's source package made from a tree that has been built in holds the
// source alone, whatever the source folder is called, and the same bytes
// whatever the umask that the tree was checked out under. The source is
// copied once below the work folder, as it is at that moment (a file of it
// may be growing meanwhile, as a log of this suite's run does), and from
// that one copy come the trees checked: one in a folder named ostrafel for
// each umask of a checkout, 022 and 002, and with 022 one in each folder
// that a user may name as a build tree is named. Beside the source in each
// are the build trees that a user may have there (the README's build/, a
// preset's build-NAME, an IDE's cmake-build-NAME), logs and transcripts,
// and dpkg-buildpackage, making the source package of each, must leave
// their modes as they were. In another tree of the snapshot, a private note
// and folder beside the source stop the build, which names them and leaves
// them as they were.

#include "child_process.h"
#include "facts.h"
#include "package_tools.h"
#include "read_file.h"
#include "read_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path sourceWorkDir = facts::sourcePackageDir;
const fs::path sourceFolder = facts::sourceDir;

// What is copied: git's files where the source folder is a checkout (what
// it ignores, such as CI's logs, is no source), and otherwise every file;
// in either, none of a build tree (a folder with a CMake cache), nor a log
// (*.log), which debian/source/options keeps out of the source package.
std::vector<std::string> sourceFiles()
{
    std::vector<std::string> files;
    // Without git, the source is no checkout that this machine can read.
    const bool git = !onPath("git").empty();
    const Ran top = git ? runTool({ "git", { "-C", sourceFolder.string(), "rev-parse", "--show-toplevel" } }) : Ran {};
    std::error_code none;
    if (git && top.status == 0 && fs::equivalent(top.output.substr(0, top.output.find('\n')), sourceFolder, none)) {
        const Ran listed = runTool({ "git",
            { "-C", sourceFolder.string(), "-c", "core.quotePath=false", "ls-files", "--cached", "--others",
                "--exclude-standard" } });
        EXPECT_TRUE(ranWell(listed));
        files = linesOf(listed.output);
    } else {
        files = filesBelow(sourceFolder);
    }
    std::vector<std::string> trees = { ".git" };
    for (const std::string& file : filesBelow(sourceFolder)) {
        const fs::path path(file);
        if (path.filename() == "CMakeCache.txt" && path.has_parent_path())
            trees.push_back(path.parent_path().string());
    }
    std::vector<std::string> copied;
    for (const std::string& file : files) {
        const bool inTree = std::any_of(
            trees.begin(), trees.end(), [&file](const std::string& tree) { return file.rfind(tree + "/", 0) == 0; });
        const bool log = file.size() >= 4 && file.compare(file.size() - 4, 4, ".log") == 0;
        // A file deleted but not yet committed is no longer in the source.
        if (!inTree && !log && fs::exists(fs::symlink_status(sourceFolder / file)))
            copied.push_back(file);
    }
    return copied;
}

// Gives each file of TREE, as PATH and MODE, its MODE.
struct Mode {
    std::string path;
    fs::perms mode;
};

void setModes(const fs::path& tree, const std::vector<Mode>& modes)
{
    for (const Mode& entry : modes)
        fs::permissions(tree / entry.path, entry.mode);
}

// MODE as chmod takes it, in octal.
std::string octal(fs::perms mode)
{
    std::ostringstream text;
    text << std::oct << static_cast<unsigned int>(mode);
    return text.str();
}

// Fails unless each file of TREE has its MODE.
void expectModes(const fs::path& tree, const std::vector<Mode>& modes)
{
    for (const Mode& entry : modes)
        EXPECT_EQ(octal(modeOf(tree / entry.path)), octal(entry.mode))
            << "the package build in " << tree << " changed the mode of " << entry.path
            << ", which is no file of the source package";
}

// Makes the source package of TREE.
Ran buildSource(const fs::path& tree)
{
    Tool build { "dpkg-buildpackage", { "-S", "-us", "-uc" } };
    build.folder = tree;
    build.environment = { "DEB_BUILD_PROFILES=nocheck" };
    build.unset = { "MAKEFLAGS", "MFLAGS" };
    return runTool(build);
}

std::string tarballIn(const fs::path& folder)
{
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("ostrafel_", 0) == 0 && name.find(".tar.") != std::string::npos)
            return entry.path().string();
    }
    ADD_FAILURE() << "no ostrafel_*.tar.* in " << folder;
    return {};
}

std::string indented(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += "\n  " + line;
    return text;
}

// A checkout gives its files 0666 and its programs and folders 0777, less
// the umask.
struct Checkout {
    const char* folder;
    const char* umask;
    const char* modes;
};
const Checkout checkouts[] = {
    { "ostrafel", "022", "go=u,go-w" },
    { "ostrafel", "002", "go=u,o-w" },
    { "build", "022", "go=u,go-w" },
    { "build-2027", "022", "go=u,go-w" },
    { "cmake-build-release", "022", "go=u,go-w" },
};
const char* const buildTrees[] = { "build", "build-gcc", "cmake-build-debug" };

TEST(SourcePackage, HoldsTheSourceAlone)
{
    const std::string missing = missingTool({ "dpkg-buildpackage dpkg-dev", "dh debhelper" });
    if (!missing.empty())
        GTEST_SKIP() << missing;

    fs::remove_all(sourceWorkDir);
    const fs::path snapshot = sourceWorkDir / "snapshot";
    for (const std::string& file : sourceFiles()) {
        fs::create_directories((snapshot / file).parent_path());
        fs::copy(sourceFolder / file, snapshot / file, fs::copy_options::copy_symlinks);
    }
    const auto checkOut = [&snapshot](const fs::path& tree, const char* modes) {
        fs::create_directories(tree);
        fs::copy(snapshot, tree, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        return ranWell(runTool({ "chmod", { "-R", std::string("u+rw,") + modes, tree.string() } }));
    };

    std::string tarball022;
    std::string tarball002;
    for (const Checkout& checkout : checkouts) {
        const fs::path made = sourceWorkDir / (std::string(checkout.folder) + "-umask-" + checkout.umask);
        const fs::path tree = made / checkout.folder;
        SCOPED_TRACE(tree.string());
        ASSERT_TRUE(checkOut(tree, checkout.modes));
        // Build trees as CMake leaves them, their caches naming the user's paths.
        for (const char* buildTree : buildTrees) {
            writeFile(tree / buildTree / "CMakeCache.txt", "CMAKE_HOME_DIRECTORY:INTERNAL=/home/someone/ostrafel\n");
            writeFile(tree / buildTree / "ostrafel", "");
        }
        // And a log beside them, as ctest ... | tee test.log leaves one, and
        // transcripts that may be being written there: nohup's, readable by
        // its owner alone, and script's. A private file in a build tree is
        // the user's too.
        writeFile(tree / "test.log", "100% tests passed\n");
        writeFile(tree / "nohup.out", "nohup: ignoring input\n");
        writeFile(tree / "typescript", "Script started\n");
        writeFile(tree / "build" / "key", "secret\n");
        // Each with a mode that a package's modes would change.
        using fs::perms;
        const std::vector<Mode> kept = {
            { "nohup.out", perms::owner_read | perms::owner_write },
            { "typescript",
                perms::owner_read | perms::owner_write | perms::group_read | perms::group_write | perms::others_read },
            { "test.log",
                perms::owner_read | perms::owner_write | perms::group_read | perms::group_write | perms::others_read },
            { "build/key", perms::owner_read | perms::owner_write },
            { "build-gcc/ostrafel", perms::owner_all },
        };
        setModes(tree, kept);

        const Ran built = buildSource(tree);
        ASSERT_TRUE(ranWell(built));
        expectModes(tree, kept);
        const std::string tarball = tarballIn(made);
        ASSERT_FALSE(tarball.empty());
        if (std::string(checkout.folder) == "ostrafel")
            (std::string(checkout.umask) == "022" ? tarball022 : tarball002) = tarball;

        // The source package holds every file of the source, and nothing
        // else: the tree as its build left it (what an earlier package build
        // left in debian/ is cleaned away) but for the build trees, logs and
        // transcripts, and for git's own files and the build's list
        // debian/files, which dpkg-source leaves out.
        const std::regex notSource(R"((^|/)\.git[a-z]*$|^debian/files$|\.log$|^nohup\.out$|^typescript$)");
        std::vector<std::string> source;
        for (const std::string& file : filesBelow(tree)) {
            const bool inBuildTree = std::any_of(std::begin(buildTrees), std::end(buildTrees),
                [&file](const char* buildTree) { return file.rfind(std::string(buildTree) + "/", 0) == 0; });
            if (!inBuildTree && !std::regex_search(file, notSource))
                source.push_back(file);
        }
        const Ran tar = runTool({ "tar", { "--quoting-style=literal", "-tf", tarball } });
        ASSERT_TRUE(ranWell(tar));
        std::vector<std::string> packed;
        const std::string top = std::string(checkout.folder) + "/";
        for (const std::string& line : linesOf(tar.output))
            if (line.back() != '/')
                packed.push_back(line.rfind(top, 0) == 0 ? line.substr(top.size()) : line);
        std::sort(packed.begin(), packed.end());
        std::vector<std::string> extra;
        std::set_difference(packed.begin(), packed.end(), source.begin(), source.end(), std::back_inserter(extra));
        std::vector<std::string> lacking;
        std::set_difference(source.begin(), source.end(), packed.begin(), packed.end(), std::back_inserter(lacking));
        EXPECT_EQ(indented(extra), "") << tarball << ", made in a folder named " << checkout.folder
                                       << ", holds what is no source";
        EXPECT_EQ(indented(lacking), "") << tarball << ", made in a folder named " << checkout.folder
                                         << ", lacks files of the source";
    }

    // A person's private files, where the source package would hold them,
    // stop the build, which names each and leaves them as they were, in a
    // tree of their own.
    {
        const fs::path tree = sourceWorkDir / "private" / "ostrafel";
        SCOPED_TRACE(tree.string());
        ASSERT_TRUE(checkOut(tree, "go=u,go-w"));
        writeFile(tree / "notes-private.txt", "my notes\n");
        writeFile(tree / ".secrets" / "key", "secret\n");
        using fs::perms;
        const std::vector<Mode> kept = {
            { "notes-private.txt", perms::owner_read | perms::owner_write },
            { ".secrets", perms::owner_all },
            { ".secrets/key", perms::owner_read | perms::owner_write },
        };
        setModes(tree, kept);
        const Ran built = buildSource(tree);
        EXPECT_NE(built.status, 0) << "the build made a source package of a private note and folder: " << built.said();
        const std::string log = built.output + built.error;
        for (const char* name : { "notes-private.txt", ".secrets", ".secrets/key" })
            EXPECT_NE(log.find(std::string("\n  ") + name + "\n"), std::string::npos)
                << "the build failed without naming " << name << ": " << built.said();
        expectModes(tree, kept);
    }

    const std::string first = readFile(tarball022);
    const std::string second = readFile(tarball002);
    if (first != second) {
        const std::vector<std::string> listing022 = linesOf(runTool({ "tar", { "-tvf", tarball022 } }).output);
        const std::vector<std::string> listing002 = linesOf(runTool({ "tar", { "-tvf", tarball002 } }).output);
        std::vector<std::string> own;
        std::copy_if(
            listing002.begin(), listing002.end(), std::back_inserter(own), [&listing022](const std::string& line) {
                return std::find(listing022.begin(), listing022.end(), line) == listing022.end();
            });
        ADD_FAILURE() << "the source packages of checkouts under umask 022 and 002 differ: " << tarball022 << " and "
                      << tarball002 << ", which holds these entries of its own:" << indented(own);
    }
}

} // namespace
