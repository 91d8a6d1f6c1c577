// The build settings: other values reach the program, bad ones stop the
// configure with a message that names the setting.

#include "child.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>

namespace {

// Runs cmake with ARGUMENTS; its exit status, with all it printed in LOG.
int cmake(std::vector<std::string> arguments, std::string& log)
{
    Pipe output = makePipe();
    Launch launch;
    launch.program = CMAKE_COMMAND_PATH;
    launch.arguments = std::move(arguments);
    launch.output = launch.error = output.write;
    const pid_t child = start(launch);
    closeFd(output.write);
    log = readToEnd(output.read);
    const int status = waitForExit(child);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A build tree of its own under the tests' folder, removed afterwards.
class BuildTree {
public:
    BuildTree()
    {
        std::string pattern = std::string(SCRATCH_DIR) + "/settings-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        path = pattern;
    }
    ~BuildTree() { std::filesystem::remove_all(path); }
    BuildTree(const BuildTree&) = delete;
    BuildTree& operator=(const BuildTree&) = delete;

    int configure(const std::vector<std::string>& settings, std::string& log) const
    {
        std::vector<std::string> arguments { "-S", SOURCE_DIR, "-B", path, "-G", CMAKE_GENERATOR_NAME,
            std::string("-DCMAKE_CXX_COMPILER=") + CXX_COMPILER, std::string("-DCMAKE_CXX_FLAGS=") + CXX_FLAGS,
            std::string("-DCMAKE_EXE_LINKER_FLAGS=") + LINKER_FLAGS, "-DBUILD_TESTING=OFF" };
        arguments.insert(arguments.end(), settings.begin(), settings.end());
        return cmake(arguments, log);
    }

    std::string path;
};

TEST(Settings, OtherValuesReachTheProgramExactly)
{
    // Format directives, quotes, a backslash and characters that build tools
    // and shells treat specially must all come out as plain text.
    Settings other { builtSettings().version, R"(%n%s "quoted" back\slash $(HOME) #; ünï)", 37, 50 };
    BuildTree tree;
    std::string log;
    ASSERT_EQ(tree.configure({ "-DOSTRAFEL_SITE_HOST=" + other.siteHost, "-DOSTRAFEL_SUCCESS_RATE=37",
                                 "-DOSTRAFEL_TRIAL_COUNT=50" },
                  log),
        0)
        << log;
    ASSERT_EQ(cmake({ "--build", tree.path }, log), 0) << log;

    Launch launch;
    launch.program = tree.path + "/ostrafel";
    launch.clock = SomeSecond;
    const Result result = run(launch);
    EXPECT_TRUE(WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0) << describeStatus(result.status);
    EXPECT_EQ(result.output, expectedReport(other, SomeSecond));

    // The manual page shows the same settings, and renders without a warning;
    // long lines keep each sentence of it whole.
    if (std::string(GROFF).empty())
        GTEST_SKIP() << "no groff to render the manual page with";
    Launch groff;
    groff.program = GROFF;
    groff.arguments = { "-k", "-man", "-ww", "-Tutf8", "-rLL=2000n", tree.path + "/ostrafel.6" };
    const Result page = run(groff);
    EXPECT_EQ(page.error, "");
    EXPECT_EQ(page.status, 0);
    const std::string& rendered = page.output;
    for (const std::string& text : { "Ostrafel " + other.version + " (" + other.siteHost + ")",
             std::string("ChaosSuccessRate = 37"), std::string("rate of 37 percent"), std::string("rolls 50 numbers"),
             std::string("Random = 35  - Mix Success!!!"), std::string("Random = 48  - Mix Fail") })
        EXPECT_NE(rendered.find(text), std::string::npos) << "no '" << text << "' in\n" << rendered;
}

struct Configure {
    // Names the case in test names and failure messages.
    friend void PrintTo(const Configure& c, std::ostream* os) { *os << c.name; }

    const char* name;
    std::vector<std::string> settings;
    // The setting the configure must refuse, by name; none when it must pass.
    const char* refused;
};

class SettingValues : public testing::TestWithParam<Configure> { };

TEST_P(SettingValues, AreCheckedWhenConfiguring)
{
    const Configure& c = GetParam();
    BuildTree tree;
    std::string log;
    const int status = tree.configure(c.settings, log);
    if (c.refused == nullptr) {
        EXPECT_EQ(status, 0) << log;
    } else {
        EXPECT_NE(status, 0) << log;
        EXPECT_NE(log.find(std::string(c.refused) + " is "), std::string::npos) << log;
    }
}

INSTANTIATE_TEST_SUITE_P(Values, SettingValues,
    testing::Values(
        Configure { "LowestRateMostTrials", { "-DOSTRAFEL_SUCCESS_RATE=0", "-DOSTRAFEL_TRIAL_COUNT=10000" }, nullptr },
        Configure { "HighestRateOneTrial", { "-DOSTRAFEL_SUCCESS_RATE=100", "-DOSTRAFEL_TRIAL_COUNT=1" }, nullptr },
        Configure { "EmptyHost", { "-DOSTRAFEL_SITE_HOST=" }, "OSTRAFEL_SITE_HOST" },
        Configure { "HostOnTwoLines", { "-DOSTRAFEL_SITE_HOST=a.example\nb.example" }, "OSTRAFEL_SITE_HOST" },
        Configure { "HostWithCarriageReturn", { "-DOSTRAFEL_SITE_HOST=a.example\rb.example" }, "OSTRAFEL_SITE_HOST" },
        Configure { "HostWithEscape", { "-DOSTRAFEL_SITE_HOST=\x1b[2Ja.example" }, "OSTRAFEL_SITE_HOST" },
        Configure { "RateAbove100", { "-DOSTRAFEL_SUCCESS_RATE=101" }, "OSTRAFEL_SUCCESS_RATE" },
        Configure { "NegativeRate", { "-DOSTRAFEL_SUCCESS_RATE=-1" }, "OSTRAFEL_SUCCESS_RATE" },
        Configure { "FractionalRate", { "-DOSTRAFEL_SUCCESS_RATE=59.5" }, "OSTRAFEL_SUCCESS_RATE" },
        // C++ would read 060 as octal 48.
        Configure { "RateWithLeadingZero", { "-DOSTRAFEL_SUCCESS_RATE=060" }, "OSTRAFEL_SUCCESS_RATE" },
        Configure { "RateInWords", { "-DOSTRAFEL_SUCCESS_RATE=sixty" }, "OSTRAFEL_SUCCESS_RATE" },
        Configure { "NoTrials", { "-DOSTRAFEL_TRIAL_COUNT=0" }, "OSTRAFEL_TRIAL_COUNT" },
        Configure { "TooManyTrials", { "-DOSTRAFEL_TRIAL_COUNT=10001" }, "OSTRAFEL_TRIAL_COUNT" },
        Configure { "EmptyTrialCount", { "-DOSTRAFEL_TRIAL_COUNT=" }, "OSTRAFEL_TRIAL_COUNT" }),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
