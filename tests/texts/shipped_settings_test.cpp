// The texts of the source state the settings that Debian's package is built
// with (cmake/Shipped.cmake): the README's sample is the manual page's for
// them, and every text that states a setting states its shipped value.

#include "facts.h"
#include "read_file.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(ReadMe, ShowsThePagesSample)
{
    // The sample report is the lines after "$ build/ostrafel" in its code block.
    const std::string path = std::string(facts::sourceDir) + "/README.md";
    const std::string readme = readFile(path);
    const std::string command = "\n$ build/ostrafel\n";
    const std::string::size_type at = readme.find(command);
    ASSERT_TRUE(at != std::string::npos) << path << " has no sample report: no line '$ build/ostrafel'";
    const std::string rest = readme.substr(at + command.size());
    const std::string shown = rest.substr(0, rest.find("\n```"));
    // The sample to paste, as it is, for when the settings have changed.
    EXPECT_EQ(shown, facts::readmeSample) << path << "'s sample report is not the manual page's, which is:\n"
                                          << facts::readmeSample;
}

enum class Setting { Rate, Count, Host };

struct Shipped {
    Setting setting;
    const char* name;
    const char* value;
};

const Shipped shippedSettings[] = {
    { Setting::Rate, "rate", facts::shippedSuccessRate },
    { Setting::Count, "count", facts::shippedTrialCount },
    { Setting::Host, "host", facts::shippedSiteHost },
};

// The ways the texts state a value: the expression's second group is the
// value, its first what comes before it. They are matched on the text with
// each run of blanks and line breaks made one space.
struct Statement {
    Setting setting;
    const char* expression;
};

const Statement statements[] = {
    { Setting::Rate, R"((\| `OSTRAFEL_SUCCESS_RATE` \| )`([^`]*)`)" },
    { Setting::Rate, R"((^|[^0-9.])([0-9]+) ?(%|percent))" },
    { Setting::Rate, R"(([Rr]ate of |[Rr]ate is |[Rr]ate = )([0-9]+))" },
    { Setting::Count, R"((\| `OSTRAFEL_TRIAL_COUNT` \| )`([^`]*)`)" },
    { Setting::Count, R"((^|[^0-9.])([0-9]+) (numbers|rolls|mix attempts|attempts) )" },
    { Setting::Count, R"((^|[^0-9.])([0-9]+) at [0-9]+ ?(%|percent))" },
    { Setting::Count, R"(([Cc]ount of |[Cc]ount is |[Cc]ount = )([0-9]+))" },
    { Setting::Host, R"((\| `OSTRAFEL_SITE_HOST` \| )`([^`]*)`)" },
    { Setting::Host, R"((Homepage: https?://)([^/ ]+))" },
    { Setting::Host, R"((Source: https?://)([^/ ]+))" },
    { Setting::Host, R"((Ostrafel [0-9.]+ \()([^) ]*)\))" },
};

// A value that a text states: the setting, the value, and the phrase that
// states it.
struct Stated {
    const Shipped* setting;
    std::string value;
    std::string phrase;
};

std::vector<Stated> statedIn(const std::string& text)
{
    const std::string flat = std::regex_replace(text, std::regex("[ \t\n]+"), " ");
    std::vector<Stated> found;
    for (const Statement& statement : statements) {
        const std::regex expression(statement.expression);
        for (std::sregex_iterator match(flat.begin(), flat.end(), expression), end; match != end; ++match) {
            std::string phrase = match->str();
            if (!phrase.empty() && (phrase.front() == ' ' || phrase.front() == '('))
                phrase.erase(0, 1);
            for (const Shipped& shipped : shippedSettings)
                if (shipped.setting == statement.setting)
                    found.push_back({ &shipped, (*match)[2].str(), phrase });
        }
    }
    return found;
}

// The texts of the source that state the settings.
enum class Part {
    Whole,
    // The entries of a changelog for this release: its own, and those of
    // later uploads of it above it (a binNMU's); older ones tell what their
    // own release shipped.
    ReleaseEntries,
};

enum class States {
    // Each setting that it states, at its shipped value.
    ShippedValues,
    // No setting: the build writes in its own values.
    Nothing,
};

struct Text {
    const char* path;
    Part part;
    States states;
    // Its settings table gives the default of each setting.
    bool settingsTable;
    friend void PrintTo(const Text& text, std::ostream* os) { *os << text.path; }
};

const Text texts[] = {
    { "README.md", Part::Whole, States::ShippedValues, true },
    { "HACKING.md", Part::Whole, States::ShippedValues, false },
    { "debian/control", Part::Whole, States::ShippedValues, false },
    { "debian/copyright", Part::Whole, States::ShippedValues, false },
    { "debian/changelog", Part::ReleaseEntries, States::ShippedValues, false },
    { "src/ostrafel.6.in", Part::Whole, States::Nothing, false },
    { "data/README.in", Part::Whole, States::Nothing, false },
};

class Texts : public testing::TestWithParam<Text> { };

// The parts of TEXT, READ, that state the settings, each with its name: the
// whole, or each entry of this release.
std::vector<std::pair<std::string, std::string>> partsOf(const Text& text, const std::string& read)
{
    if (text.part == Part::Whole)
        return { { text.path, read } };
    std::vector<std::pair<std::string, std::string>> entries;
    const std::regex heading(facts::releaseHeading);
    for (std::string::size_type at = 0; at < read.size();) {
        const std::string rest = read.substr(at);
        if (!std::regex_search(rest, heading, std::regex_constants::match_continuous))
            break;
        const std::string::size_type trailer = rest.find("\n -- ");
        entries.emplace_back(
            std::string(text.path) + "'s entry '" + rest.substr(0, rest.find('\n')) + "'", rest.substr(0, trailer));
        if (trailer == std::string::npos)
            break;
        // On past the entry's trailer line and the blank lines after it.
        at = read.find_first_not_of('\n', read.find('\n', at + trailer + 1));
    }
    return entries;
}

TEST_P(Texts, StateTheShippedSettings)
{
    const Text& text = GetParam();
    const std::string read = readFile(std::string(facts::sourceDir) + "/" + text.path);
    const auto parts = partsOf(text, read);
    ASSERT_FALSE(parts.empty()) << text.path << " has no entry for this release, as its first";
    for (const auto& [name, part] : parts)
        for (const Stated& stated : statedIn(part)) {
            if (text.states == States::Nothing)
                ADD_FAILURE() << name << ": '" << stated.phrase << "' states the " << stated.setting->name
                              << " itself, where the build's own value belongs";
            else
                EXPECT_EQ(stated.value, stated.setting->value)
                    << name << ": '" << stated.phrase << "' states another " << stated.setting->name
                    << " than the shipped one, of cmake/Shipped.cmake";
        }
    if (!text.settingsTable)
        return;
    for (const char* variable : { "OSTRAFEL_SITE_HOST", "OSTRAFEL_SUCCESS_RATE", "OSTRAFEL_TRIAL_COUNT" })
        EXPECT_TRUE(read.find(std::string("\n| `") + variable + "` | `") != std::string::npos)
            << text.path << ": its settings table gives no default for " << variable;
}

// Each case is named by its text's path, in letters, digits and '_'.
std::string caseName(const testing::TestParamInfo<Text>& info)
{
    std::string name = info.param.path;
    for (char& character : name)
        if (std::isalnum(static_cast<unsigned char>(character)) == 0)
            character = '_';
    return name;
}

// No prefix, so that each case is Texts.StateTheShippedSettings/TEXT; cppcheck's
// model of GoogleTest takes an empty one for a syntax error.
// cppcheck-suppress syntaxError
INSTANTIATE_TEST_SUITE_P(, Texts, testing::ValuesIn(texts), caseName);

} // namespace
