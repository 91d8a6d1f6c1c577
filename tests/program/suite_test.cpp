// The suite's own build: it tests the program from folders named as people
// name theirs, and refuses or says what it cannot test.

#include "assertions.h"
#include "build_tree.h"
#include "child_process.h"
#include "expected_report.h"
#include "suite_main.h"
#include "this_build.h"

#include <gtest/gtest.h>

#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

// The slow parts of a tree's tests, which these cases do not need.
const std::vector<std::string> quickTests = { "-DOSTRAFEL_TEST_PACKAGE=OFF", "-DOSTRAFEL_TEST_ARCHITECTURES=" };

// The tree's path holds a space, which the loader would split a preloaded
// library's path at, and a letter beyond ASCII.
TEST(Suite, PinsTheClockOfAProgramBuiltInAFolderWithASpaceAndAnAccent)
{
    const Settings& built = builtSettings();
    std::vector<std::string> settings = quickTests;
    settings.insert(settings.end(),
        { "-DOSTRAFEL_SITE_HOST=" + built.siteHost, "-DOSTRAFEL_SUCCESS_RATE=" + std::to_string(built.successRate),
            "-DOSTRAFEL_TRIAL_COUNT=" + std::to_string(built.trialCount) });
    BuildTree tree;
    std::string log;
    ASSERT_EQ(tree.configure(settings, log), 0) << log;
    ASSERT_EQ(tree.build({ "ostrafel", "fake_clock" }, log), 0) << log;

    Launch launch;
    launch.program = tree.path + "/ostrafel";
    launch.clockLibrary = tree.path + "/tests/program/libfake_clock.so";
    launch.clock = SomeSecond;
    const Result result = run(launch);
    EXPECT_TRUE(endedCleanly(result));
    EXPECT_EQ(result.output, expectedReport(built, static_cast<unsigned int>(SomeSecond)));
}

// A tree built, then configured again with other settings, builds with them:
// for another architecture, in the tree it makes for that, where the text
// must arrive whole and replace what that tree had cached.
TEST(Suite, ConfiguredAgainBuildsTheProgramWithTheNewSettings)
{
    const std::string& arch = target().architecture;
    const std::vector<std::string> targets
        = arch.empty() ? std::vector<std::string> { "ostrafel", "fake_clock" } : std::vector { "ostrafel_" + arch };
    BuildTree tree("");
    std::string log;
    ASSERT_EQ(tree.configure({ "-DOSTRAFEL_TEST_PACKAGE=OFF", "-DOSTRAFEL_TEST_ARCHITECTURES=" + arch }, log), 0)
        << log;
    ASSERT_EQ(tree.build(targets, log), 0) << log;
    const Settings other { builtSettings().version, R"(second.example ]==] ;$x "q" back\slash)", 75, 7 };
    const std::vector<std::string> settings { "-DOSTRAFEL_SITE_HOST=" + other.siteHost, "-DOSTRAFEL_SUCCESS_RATE=75",
        "-DOSTRAFEL_TRIAL_COUNT=7" };
    ASSERT_EQ(tree.configure(settings, log), 0) << log;

    const std::string built = arch.empty() ? tree.path : tree.path + "/tests/architectures/" + arch;
    ASSERT_EQ(tree.build(targets, log), 0) << log;
    Launch launch;
    launch.program = built + "/ostrafel";
    launch.clockLibrary = built + "/tests/program/libfake_clock.so";
    launch.clock = SomeSecond;
    const Result result = run(launch);
    EXPECT_TRUE(endedCleanly(result));
    EXPECT_EQ(result.output, expectedReport(other, static_cast<unsigned int>(SomeSecond)));
}

// These are this build's checks, whatever the program under test.
TEST(Configure, WithoutGoogleTestHasASkipThatNamesItsPackage)
{
    BuildTree tree("");
    std::vector<std::string> settings = quickTests;
    settings.emplace_back("-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON");
    std::string log;
    ASSERT_EQ(tree.configure(settings, log), 0) << log;
    const Result listed
        = run(toolLaunch(thisBuild::ctestCommand, { "--test-dir", tree.path, "-V", "-R", "^Suite\\." }));
    EXPECT_TRUE(endedCleanly(listed));
    EXPECT_NE(listed.output.find("SKIPPED: GoogleTest is missing (Debian: libgtest-dev)"), std::string::npos)
        << listed.output;
    EXPECT_NE(listed.output.find("Skipped"), std::string::npos) << listed.output;
}

struct Architectures {
    friend void PrintTo(const Architectures& a, std::ostream* os) { *os << a.value; }

    const char* name = nullptr;
    const char* value = nullptr;
    // Whether the configure takes the value.
    bool taken = false;
};

class TestedArchitectures : public testing::TestWithParam<Architectures> { };

TEST_P(TestedArchitectures, AreRowsOfTheTable)
{
    BuildTree tree("");
    std::string log;
    const int status = tree.configure(
        { "-DOSTRAFEL_TEST_PACKAGE=OFF", std::string("-DOSTRAFEL_TEST_ARCHITECTURES=") + GetParam().value }, log);
    if (GetParam().taken) {
        EXPECT_EQ(status, 0) << log;
        EXPECT_EQ(log.find("CMake Error"), std::string::npos) << log;
    } else {
        EXPECT_NE(status, 0) << log;
        EXPECT_NE(log.find("OSTRAFEL_TEST_ARCHITECTURES is "), std::string::npos) << log;
    }
}

// Windows has a toolchain file but no row in toolchains/architectures.txt,
// having no clock library to test with; the toolchain file that the Debian
// ones share is none; a wrong name is refused beside a right one; and a
// name given twice is tested once.
INSTANTIATE_TEST_SUITE_P(Configure, TestedArchitectures,
    testing::Values(Architectures { "Windows", "windows" }, Architectures { "SharedToolchain", "debian" },
        Architectures { "UnknownBesideKnown", "i386;nonesuch" }, Architectures { "NamedTwice", "i386;i386", true }),
    [](const auto& row) { return std::string(row.param.name); });

class DebianArchitectures : public testing::TestWithParam<Architectures> { };

// The toolchain file takes a row's name as it is, never as a pattern, and a
// name of no row stops the configure with its one message.
TEST_P(DebianArchitectures, OfNoRowStopTheConfigureWithOneMessage)
{
    BuildTree tree(GetParam().value);
    std::string log;
    EXPECT_NE(tree.configure(quickTests, log), 0) << log;
    // CMake breaks a message's lines where the path before the name ends.
    std::string words;
    std::regex_replace(std::back_inserter(words), log.begin(), log.end(), std::regex("\\s+"), " ");
    EXPECT_NE(words.find(std::string("has no row for '") + GetParam().value + "'."), std::string::npos) << log;
    std::size_t errors = 0;
    for (std::size_t at = log.find("CMake Error"); at != std::string::npos; at = log.find("CMake Error", at + 1))
        ++errors;
    EXPECT_EQ(errors, 1U) << log;
}

// Patterns that match arm64, i386 and mips64el, and a name of nothing.
INSTANTIATE_TEST_SUITE_P(Configure, DebianArchitectures,
    testing::Values(Architectures { "PatternOfArm64", "arm.*" }, Architectures { "PatternOfI386", "i.86" },
        Architectures { "PatternOfMips64el", "mips.*el" }, Architectures { "NoRow", "nonesuch" }),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
