// The build settings: other values reach the program, bad ones stop the
// configure with a message that names the setting.

#include "assertions.h"
#include "build_tree.h"
#include "child_process.h"
#include "expected_report.h"
#include "read_file.h"
#include "suite_main.h"
#include "this_build.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <optional>

namespace {

// A second build of the program with SETTINGS; its exit status, with all
// that cmake printed in LOG.
int configureWith(const BuildTree& tree, std::vector<std::string> settings, std::string& log)
{
    settings.insert(settings.begin(), "-DBUILD_TESTING=OFF");
    return tree.configure(settings, log);
}

// Sets the variable NAME of this process's environment, which the configures
// inherit, to VALUE, or unsets it for none, while it lasts.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const char* value)
        : name_(name)
    {
        if (const char* was = std::getenv(name))
            saved_ = was;
        set(value);
    }
    ~EnvironmentVariable() { set(saved_ ? saved_->c_str() : nullptr); }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    void set(const char* value) const
    {
        if (value == nullptr)
            unsetenv(name_);
        else
            setenv(name_, value, 1);
    }

    const char* name_;
    std::optional<std::string> saved_;
};

// Passes when groff renders the manual page at PATH with no warning, on
// paper (PostScript) and on a terminal.
testing::AssertionResult rendersWithoutWarnings(const std::string& path)
{
    for (const char* device : { "-Tps", "-Tutf8" }) {
        const testing::AssertionResult clean
            = endedCleanly(run(toolLaunch(thisBuild::groff, { "-man", "-ww", "-z", device, path })));
        if (!clean)
            return testing::AssertionFailure() << "groff " << device << ": " << clean.message();
    }
    return testing::AssertionSuccess();
}

TEST(Settings, OtherValuesReachTheProgramExactly)
{
    // The build makes a tree of the program under test with the other values
    // of cmake/OtherSettings.cmake, which this_build.h holds too.
    const Settings other { builtSettings().version, thisBuild::otherSiteHost, thisBuild::otherSuccessRate,
        thisBuild::otherTrialCount };
    const std::string& tree = target().otherSettingsTree;
    ASSERT_FALSE(tree.empty()) << "name the tree built with the other settings: --other-settings-tree=DIR";

    Launch launch;
    launch.program = tree + "/ostrafel";
    launch.clock = SomeSecond;
    const Result result = run(launch);
    EXPECT_TRUE(endedCleanly(result));
    EXPECT_EQ(result.output, expectedReport(other, SomeSecond));

    // The manual page renders without a warning and shows the same settings;
    // long lines keep each sentence of it whole.
    if (std::string(thisBuild::groff).empty())
        GTEST_SKIP() << "no groff to render the manual page with (Debian: groff-base)";
    const std::string path = tree + "/ostrafel.6";
    EXPECT_TRUE(rendersWithoutWarnings(path));
    const Result page = run(toolLaunch(thisBuild::groff, { "-man", "-Tutf8", "-rLL=2000n", path }));
    EXPECT_TRUE(endedCleanly(page));
    const std::string& rendered = page.output;
    for (const std::string& text : { "Ostrafel " + other.version + " (" + other.siteHost + ")",
             std::string("ChaosSuccessRate = 37"), std::string("rate of 37 percent"), std::string("rolls 50 numbers"),
             std::string("Random = 35  - Mix Success!!!"), std::string("Random = 48  - Mix Fail") })
        EXPECT_NE(rendered.find(text), std::string::npos) << "no '" << text << "' in\n" << rendered;
}

// The date in the manual page's title line.
std::string pageDate(const BuildTree& tree)
{
    const std::string page = readFile(tree.path + "/ostrafel.6");
    const std::string title = "\n.TH OSTRAFEL 6 ";
    const std::size_t titleStart = page.find(title);
    if (titleStart == std::string::npos)
        return "no title line in\n" + page;
    const std::size_t date = titleStart + title.size();
    return page.substr(date, page.find(' ', date) - date);
}

TEST(Configure, TheManualPageIsDatedBySourceDateEpochOrTheChangelog)
{
    // An empty SOURCE_DATE_EPOCH is as good as none: the changelog's date,
    // never the clock's.
    std::string released;
    std::string empty;
    std::string given;
    const std::string someSecond = std::to_string(SomeSecond);
    for (const auto& [epoch, date] : { std::pair<const char*, std::string*> { nullptr, &released }, { "", &empty },
             { someSecond.c_str(), &given } }) {
        EnvironmentVariable sourceDateEpoch("SOURCE_DATE_EPOCH", epoch);
        BuildTree tree;
        std::string log;
        ASSERT_EQ(configureWith(tree, {}, log), 0) << log;
        *date = pageDate(tree);
    }
    EXPECT_EQ(given, "2026-12-11");
    EXPECT_EQ(empty, released);
}

struct Configure {
    // Names the case in test names and failure messages.
    friend void PrintTo(const Configure& c, std::ostream* os) { *os << c.name; }

    const char* name = nullptr;
    std::vector<std::string> settings;
    // The setting the configure must refuse, by name; none when it must pass.
    const char* refused = nullptr;
    // The configure's SOURCE_DATE_EPOCH; the tests' own when none.
    const char* sourceDateEpoch = nullptr;
    // The manual page's date that it gives, where the case checks it.
    const char* date = nullptr;
};

class SettingValues : public testing::TestWithParam<Configure> { };

TEST_P(SettingValues, AreCheckedWhenConfiguring)
{
    const Configure& c = GetParam();
    std::optional<EnvironmentVariable> sourceDateEpoch;
    if (c.sourceDateEpoch != nullptr)
        sourceDateEpoch.emplace("SOURCE_DATE_EPOCH", c.sourceDateEpoch);
    BuildTree tree;
    std::string log;
    const int status = configureWith(tree, c.settings, log);
    // groff would date its PostScript by it too, which a 32-bit time_t (as
    // on Debian's i386) cannot hold past 2038.
    sourceDateEpoch.reset();
    if (c.refused != nullptr) {
        EXPECT_NE(status, 0) << log;
        EXPECT_NE(log.find(std::string(c.refused) + " is "), std::string::npos) << log;
        return;
    }
    ASSERT_EQ(status, 0) << log;
    if (c.date != nullptr) {
        EXPECT_EQ(pageDate(tree), c.date);
    }
    // What is accepted makes a manual page, which the configure writes.
    if (std::string(thisBuild::groff).empty())
        GTEST_SKIP() << "no groff to render the manual page with (Debian: groff-base)";
    EXPECT_TRUE(rendersWithoutWarnings(tree.path + "/ostrafel.6"));
}

INSTANTIATE_TEST_SUITE_P(Configure, SettingValues,
    testing::Values(
        Configure { "LowestRateMostTrials", { "-DOSTRAFEL_SUCCESS_RATE=0", "-DOSTRAFEL_TRIAL_COUNT=10000" }, nullptr },
        Configure { "HighestRateOneTrial", { "-DOSTRAFEL_SUCCESS_RATE=100", "-DOSTRAFEL_TRIAL_COUNT=1" }, nullptr },
        Configure { "EmptyHost", { "-DOSTRAFEL_SITE_HOST=" }, "OSTRAFEL_SITE_HOST" },
        Configure { "HostOnTwoLines", { "-DOSTRAFEL_SITE_HOST=a.example\nb.example" }, "OSTRAFEL_SITE_HOST" },
        Configure { "HostWithCarriageReturn", { "-DOSTRAFEL_SITE_HOST=a.example\rb.example" }, "OSTRAFEL_SITE_HOST" },
        Configure { "HostWithEscape", { "-DOSTRAFEL_SITE_HOST=\x1b[2Ja.example" }, "OSTRAFEL_SITE_HOST" },
        Configure { "HostWithOtherC0Control", { "-DOSTRAFEL_SITE_HOST=a\x01.example" }, "OSTRAFEL_SITE_HOST" },
        Configure { "HostWithDelete", { "-DOSTRAFEL_SITE_HOST=a\x7f.example" }, "OSTRAFEL_SITE_HOST" },
        // A terminal takes U+009B as ESC [.
        Configure { "HostWithC1Control",
            { "-DOSTRAFEL_SITE_HOST=\xc2\x9b"
              "2Ja.example" },
            "OSTRAFEL_SITE_HOST" },
        // Not UTF-8: U+009B as a Latin-1 byte, an overlong slash, a UTF-16
        // surrogate, a character cut short and a number beyond Unicode.
        Configure { "HostWithLatin1Control",
            { "-DOSTRAFEL_SITE_HOST=\x9b"
              "2Ja.example" },
            "OSTRAFEL_SITE_HOST" },
        Configure { "HostWithOverlongForm", { "-DOSTRAFEL_SITE_HOST=a\xc0\xaf.example" }, "OSTRAFEL_SITE_HOST" },
        Configure { "HostWithSurrogate", { "-DOSTRAFEL_SITE_HOST=a\xed\xa0\x80.example" }, "OSTRAFEL_SITE_HOST" },
        Configure {
            "HostEndingInPartOfACharacter", { "-DOSTRAFEL_SITE_HOST=a.example\xe4\xbe" }, "OSTRAFEL_SITE_HOST" },
        Configure { "HostBeyondUnicode", { "-DOSTRAFEL_SITE_HOST=a\xf4\x90\x80\x80.example" }, "OSTRAFEL_SITE_HOST" },
        Configure { "HostInUtf8", { "-DOSTRAFEL_SITE_HOST=ünï.例え.jp" }, nullptr },
        Configure { "HostWithBracketQuote", { "-DOSTRAFEL_SITE_HOST=a]==]b]=]c.example" }, nullptr },
        // A word too long for any line of the page.
        Configure { "LongHost", { "-DOSTRAFEL_SITE_HOST=" + std::string(300, 'a') + ".example" }, nullptr },
        Configure { "RateAbove100", { "-DOSTRAFEL_SUCCESS_RATE=101" }, "OSTRAFEL_SUCCESS_RATE" },
        Configure { "NegativeRate", { "-DOSTRAFEL_SUCCESS_RATE=-1" }, "OSTRAFEL_SUCCESS_RATE" },
        Configure { "FractionalRate", { "-DOSTRAFEL_SUCCESS_RATE=59.5" }, "OSTRAFEL_SUCCESS_RATE" },
        // C++ would read 060 as octal 48.
        Configure { "RateWithLeadingZero", { "-DOSTRAFEL_SUCCESS_RATE=060" }, "OSTRAFEL_SUCCESS_RATE" },
        Configure { "RateInWords", { "-DOSTRAFEL_SUCCESS_RATE=sixty" }, "OSTRAFEL_SUCCESS_RATE" },
        Configure { "NoTrials", { "-DOSTRAFEL_TRIAL_COUNT=0" }, "OSTRAFEL_TRIAL_COUNT" },
        Configure { "TooManyTrials", { "-DOSTRAFEL_TRIAL_COUNT=10001" }, "OSTRAFEL_TRIAL_COUNT" },
        Configure { "EmptyTrialCount", { "-DOSTRAFEL_TRIAL_COUNT=" }, "OSTRAFEL_TRIAL_COUNT" },
        // The program would go into the prefix itself.
        Configure { "EmptyProgramDir", { "-DOSTRAFEL_INSTALL_PROGRAM_DIR=" }, "OSTRAFEL_INSTALL_PROGRAM_DIR" },
        Configure { "BlankProgramDir", { "-DOSTRAFEL_INSTALL_PROGRAM_DIR= \t " }, "OSTRAFEL_INSTALL_PROGRAM_DIR" },
        Configure { "AbsoluteProgramDir", { "-DOSTRAFEL_INSTALL_PROGRAM_DIR=/opt/my games" }, nullptr },
        Configure { "NegativeSourceDateEpoch", {}, "SOURCE_DATE_EPOCH", "-1" },
        Configure { "SourceDateEpochInWords", {}, "SOURCE_DATE_EPOCH", "abc" },
        Configure { "FractionalSourceDateEpoch", {}, "SOURCE_DATE_EPOCH", "1.5" },
        Configure { "SourceDateEpochAfterTheYear9999", {}, "SOURCE_DATE_EPOCH", "253402300800" },
        Configure { "SourceDateEpochBeyond64Bits", {}, "SOURCE_DATE_EPOCH", "18446744073709551616" },
        // The date is counted for any year the page can show, past 2038 too,
        // where a 32-bit time_t ends, and by the Gregorian leap years.
        Configure { "SourceDateEpochOfTheFirstSecond", {}, nullptr, "0", "1970-01-01" },
        Configure { "SourceDateEpochAfter2038", {}, nullptr, "2147483648", "2038-01-19" },
        Configure { "SourceDateEpochOnALeapDayOfACentury", {}, nullptr, "951868799", "2000-02-29" },
        Configure { "SourceDateEpochOnTheLastDayOf9999", {}, nullptr, "253402300799", "9999-12-31" }),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
