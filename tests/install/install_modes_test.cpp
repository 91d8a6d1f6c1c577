// An install by someone whose umask keeps their files private is still
// readable by all, as a package's files are: folders 755, files 644, the
// program 755; and a folder that was there before, PREFIX/share, keeps a
// mode of its own. For each way of the table below, under the umask 077.

#include "assertions.h"
#include "facts.h"
#include "install_tree.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// How an install is given its prefix.
enum class Prefix {
    // The tree's own, under DESTDIR.
    Configured,
    // A relative one (--prefix stage), which CMake takes from the folder
    // the install runs in, under DESTDIR.
    Relative,
    // Another absolute one, as a user installs into a folder of their own
    // (--prefix ~/.local), without DESTDIR.
    Elsewhere,
};

struct Case {
    const char* name;
    Prefix prefix;
};

const Case cases[] = {
    { "Configured", Prefix::Configured },
    { "Relative", Prefix::Relative },
    { "Elsewhere", Prefix::Elsewhere },
};

std::string octal(fs::perms permissions)
{
    char text[8];
    std::snprintf(text, sizeof text, "%o", static_cast<unsigned>(permissions & fs::perms::mask));
    return text;
}

class Install : public testing::TestWithParam<Case> { };

TEST_P(Install, IsReadableByAll)
{
    const Case& tested = GetParam();
    const fs::path work = fs::path(facts::workDir) / "install" / tested.name;
    fs::remove_all(work);
    std::string root = (work / "root").string();
    const fs::path folder = work / "run";
    fs::create_directories(folder);
    std::vector<std::string> prefixOption;
    std::string prefix = root + facts::prefix;
    if (tested.prefix == Prefix::Relative) {
        prefixOption = { "--prefix", "stage" };
        // The folder as the install sees it, through any link.
        prefix = root + fs::canonical(folder).string() + "/stage";
    } else if (tested.prefix == Prefix::Elsewhere) {
        root.clear();
        prefix = (work / "home of José/.local").string();
        prefixOption = { "--prefix", prefix };
    }
    fs::create_directories(prefix + "/share");
    ::chmod((prefix + "/share").c_str(), 0750);

    const Result installed = installTree(folder.string(), root, prefixOption, "077");
    ASSERT_TRUE(exitedWith(installed.status, 0)) << "cmake --install failed:\n" << installed.output << installed.error;

    // The paths whose modes are not a package's, with their modes and those
    // they should have.
    std::map<std::string, std::string> modes;
    std::map<std::string, std::string> expected;
    std::string listing;
    bool foundProgram = false;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(prefix)) {
        const fs::file_status status = entry.symlink_status();
        const std::string path = entry.path().lexically_relative(prefix).string();
        const std::string mode = octal(status.permissions());
        std::string wanted = "a folder or a file";
        if (path == "share")
            wanted = "750";
        else if (fs::is_directory(status))
            wanted = "755";
        else if (fs::is_regular_file(status) && entry.path().filename() == facts::programName) {
            wanted = "755";
            foundProgram = true;
        } else if (fs::is_regular_file(status))
            wanted = "644";
        listing += "\n  " + mode + " " + path;
        if (mode != wanted) {
            modes[path] = mode;
            expected[path] = wanted;
        }
    }
    EXPECT_TRUE(foundProgram) << "no program " << facts::programName << " was installed into " << prefix << ":"
                              << listing;
    EXPECT_EQ(modes, expected) << "the modes of what cmake --install put into " << prefix
                               << " under umask 077, which are not a package's";
}

INSTANTIATE_TEST_SUITE_P(Installs, Install, testing::ValuesIn(cases),
    [](const testing::TestParamInfo<Case>& tested) { return tested.param.name; });

} // namespace
