// The packager's flags win: the build adds a protection only where the given
// flags leave it undecided.

#include "build_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The words of the command that compiles the program, as the configure of
// TREE wrote it in compile_commands.json; none when it wrote none.
std::vector<std::string> compileWords(const BuildTree& tree)
{
    std::ifstream file(tree.path + "/compile_commands.json");
    std::string command;
    for (std::string line; std::getline(file, line);) {
        const std::string key = "\"command\": \"";
        if (const std::size_t at = line.find(key); at != std::string::npos)
            command = line.substr(at + key.size());
        else if (line.find("/src/ostrafel.cpp\"") != std::string::npos && line.find("\"file\"") != std::string::npos)
            break;
    }
    std::istringstream words(command);
    return { std::istream_iterator<std::string>(words), std::istream_iterator<std::string>() };
}

struct GivenFlags {
    // Names the case in test names and failure messages.
    friend void PrintTo(const GivenFlags& g, std::ostream* os) { *os << g.name; }

    const char* name = nullptr;
    std::vector<std::string> settings;
    // Words that the compile must hold, and words it must not.
    std::vector<std::string> held;
    std::vector<std::string> left;
};

// What Debian 12's dpkg-buildflags give with hardening=+all, less fortify
// and its optimiser where the case says, and the features they know.
const std::string debianFlags = "-g -ffile-prefix-map=/=. -fstack-protector-strong -Wformat -Werror=format-security";
const std::string debianFeatures
    = "-DOSTRAFEL_GIVEN_HARDENING=bindnow;format;fortify;pie;relro;stackprotector;stackprotectorstrong";
const std::vector<std::string> fortified { "-U_FORTIFY_SOURCE", "-D_FORTIFY_SOURCE=2" };

class Hardening : public testing::TestWithParam<GivenFlags> { };

TEST_P(Hardening, TakesTheGivenFlags)
{
    const GivenFlags& g = GetParam();
    BuildTree tree("");
    // The case's flags alone decide, not those of this build.
    std::vector<std::string> settings { "-DBUILD_TESTING=OFF", "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON",
        "-DOSTRAFEL_GIVEN_HARDENING=" };
    settings.insert(settings.end(), g.settings.begin(), g.settings.end());
    std::string log;
    ASSERT_EQ(tree.configure(settings, log), 0) << log;
    const std::vector<std::string> words = compileWords(tree);
    ASSERT_FALSE(words.empty()) << "no command for src/ostrafel.cpp in " << tree.path << "/compile_commands.json";
    std::string command;
    for (const std::string& word : words)
        command += " " + word;
    for (const std::string& word : g.held)
        EXPECT_NE(std::find(words.begin(), words.end(), word), words.end()) << "no " << word << " in" << command;
    for (const std::string& word : g.left)
        EXPECT_EQ(std::find(words.begin(), words.end(), word), words.end()) << word << " in" << command;
}

INSTANTIATE_TEST_SUITE_P(Configure, Hardening,
    testing::Values(
        // The README's build: every protection, added by the build.
        GivenFlags { "NoneGiven", { "-DCMAKE_BUILD_TYPE=Release", "-DCMAKE_CXX_FLAGS=" },
            { "-fstack-protector-strong", "-Wformat", "-Werror=format-security", "-U_FORTIFY_SOURCE",
                "-D_FORTIFY_SOURCE=2" },
            {} },
        GivenFlags { "FortifyLevel3", { "-DCMAKE_BUILD_TYPE=None", "-DCMAKE_CXX_FLAGS=-O2 -D_FORTIFY_SOURCE=3" },
            { "-D_FORTIFY_SOURCE=3" }, fortified },
        GivenFlags { "FortifyLevel3ThroughThePreprocessor",
            { "-DCMAKE_BUILD_TYPE=None", "-DCMAKE_CXX_FLAGS=-O2 -Wp,-D_FORTIFY_SOURCE=3" },
            { "-Wp,-D_FORTIFY_SOURCE=3" }, fortified },
        GivenFlags { "FortifyUndefined", { "-DCMAKE_BUILD_TYPE=None", "-DCMAKE_CXX_FLAGS=-O2 -U_FORTIFY_SOURCE" }, {},
            { "-D_FORTIFY_SOURCE=2" } },
        // Debian's flags: with hardening=-fortify, and noopt's.
        GivenFlags { "DebianWithoutFortify",
            { "-DCMAKE_BUILD_TYPE=None", "-DCMAKE_CXX_FLAGS=-O2 -Wdate-time " + debianFlags, debianFeatures }, {},
            fortified },
        GivenFlags { "DebianNoOptimisation",
            { "-DCMAKE_BUILD_TYPE=None", "-DCMAKE_CXX_FLAGS=-O0 -Wdate-time " + debianFlags, debianFeatures }, {},
            fortified },
        // Debian's flags with hardening=+all are whole: the build adds none of
        // them again.
        GivenFlags { "DebianHardened",
            { "-DCMAKE_BUILD_TYPE=None", "-DCMAKE_CXX_FLAGS=-O2 -Wdate-time -D_FORTIFY_SOURCE=2 " + debianFlags,
                debianFeatures },
            { "-D_FORTIFY_SOURCE=2" }, { "-U_FORTIFY_SOURCE" } },
        GivenFlags { "NoOptimiser", { "-DCMAKE_BUILD_TYPE=Debug", "-DCMAKE_CXX_FLAGS=" },
            { "-fstack-protector-strong" }, fortified },
        GivenFlags { "StackProtectorOff", { "-DCMAKE_BUILD_TYPE=None", "-DCMAKE_CXX_FLAGS=-O2 -fno-stack-protector" },
            { "-fno-stack-protector", "-D_FORTIFY_SOURCE=2" }, { "-fstack-protector-strong" } },
        GivenFlags { "FormatWarningsOff", { "-DCMAKE_BUILD_TYPE=None", "-DCMAKE_CXX_FLAGS=-O2 -Wno-format" },
            { "-Wno-format" }, { "-Wformat", "-Werror=format-security" } }),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
