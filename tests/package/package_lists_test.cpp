// debian/control and debian/tests/control name the packages of setup.sh's
// lists, which are their one home, and the check names each package that
// differs:
//   Build-Depends             build and package
//   Build-Depends <!nocheck>  suite and checks
//   debian/tests/control      build and suite, besides the package (@)
// Debian's rules fill the gaps between them, read from dpkg: a package that
// build-essential depends on is named by build-essential (which Debian's
// builds have without Build-Depends naming it), and a package that another
// of the lists provides (debhelper-compat, debhelper's) stands for that one.
// Of alternatives, the first is the one held to the lists, being the one
// Debian's builders install; versions and :native are left aside.

#include "facts.h"
#include "package_tools.h"
#include "read_file.h"
#include "read_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string sourceTree = facts::sourceDir;

std::vector<std::string> wordsOf(const std::string& text, const std::string& separators)
{
    std::vector<std::string> words;
    std::string word;
    for (const char c : text + separators.substr(0, 1)) {
        if (separators.find(c) == std::string::npos) {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    return words;
}

bool contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The packages of setup.sh's list NAME, a line name="..." of packages alone.
std::vector<std::string> setupList(const std::string& name)
{
    const std::regex line("^" + name + "=\"([^\"$]*)\"$");
    for (const std::string& text : linesOf(readFile(sourceTree + "/setup.sh"))) {
        std::smatch match;
        if (std::regex_match(text, match, line))
            return wordsOf(match[1], " \t");
    }
    ADD_FAILURE() << "setup.sh has no list " << name << "=\"...\" of packages alone";
    return {};
}

// The value of FIELD in the deb822 file at PATH, on one line: the field's
// first line and those that continue it, in every paragraph that has it.
std::string deb822Field(const std::string& path, const std::string& field)
{
    std::string value;
    bool inField = false;
    for (const std::string& line : linesOf(readFile(path))) {
        if (line.rfind('#', 0) == 0)
            continue;
        if (line.rfind(field + ":", 0) == 0) {
            inField = true;
            value += "," + line.substr(field.size() + 1);
        } else if (inField && !line.empty() && (line[0] == ' ' || line[0] == '\t')) {
            value += " " + line;
        } else {
            inField = false;
        }
    }
    return value;
}

// The names of the relation field VALUE whose restriction is RESTRICTION
// ("" for none): the first of each entry's alternatives. An entry whose
// restriction the check does not know fails it.
std::vector<std::string> relationNames(const std::string& value, const std::string& restriction)
{
    const std::regex entryForm(R"(^([a-z0-9@][a-z0-9+.@-]*)(:native)?[ \t]*(\([^)]*\))?[ \t]*(<[^>]*>)?$)");
    std::vector<std::string> names;
    for (const std::string& entry : wordsOf(value, ",")) {
        std::string first = entry.substr(0, entry.find('|'));
        first.erase(0, first.find_first_not_of(" \t"));
        first.erase(first.find_last_not_of(" \t") + 1);
        if (first.empty())
            continue;
        std::smatch match;
        if (!std::regex_match(first, match, entryForm)) {
            ADD_FAILURE() << "'" << first
                          << "' is no entry that this check knows: a package, perhaps with a version, then "
                             "<!nocheck> or nothing";
            continue;
        }
        const std::string its = match[4];
        if (its == restriction)
            names.push_back(match[1]);
        else if (!its.empty() && its != "<!nocheck>")
            ADD_FAILURE() << "'" << first << "' has a restriction that this check knows nothing of: " << its;
    }
    return names;
}

// The packages that PACKAGE relates to in its FIELD (Depends, Provides),
// every alternative, as dpkg has it installed; none when dpkg has it not.
std::optional<std::vector<std::string>> dpkgRelations(const std::string& package, const std::string& field)
{
    const Ran ran = runTool({ "dpkg-query", { "-W", "-f=${Status}\n${" + field + "}", package } });
    std::smatch match;
    if (!std::regex_search(ran.output, match, std::regex("^[a-z]+ ok installed\n")))
        return std::nullopt;
    const std::string relations = std::regex_replace(ran.output.substr(static_cast<std::size_t>(match.length())),
        std::regex(R"(\([^)]*\)|:[a-z0-9-]+|[ \t\n])"), "");
    return wordsOf(relations, ",|");
}

struct Differences {
    std::vector<std::string> found;
    // The packages of the lists that may provide a name that the files
    // have and the lists have not, but are not installed here to say.
    std::set<std::string> unknownProviders;
};

// Holds the names NAMED in WHERE to setup.sh's LISTS; with ESSENTIAL_NAMED,
// build-essential's packages are named by it there, and otherwise not at all.
void check(Differences& differences, const std::vector<std::string>& essential, const std::string& where,
    const std::vector<std::string>& named, bool essentialNamed, const std::vector<std::string>& lists)
{
    std::vector<std::string> wanted;
    std::string listNames;
    for (const std::string& list : lists) {
        const std::vector<std::string> packages = setupList(list);
        wanted.insert(wanted.end(), packages.begin(), packages.end());
        listNames += (listNames.empty() ? "" : " and ") + list;
    }
    std::vector<std::string> found;
    for (const std::string& name : named) {
        if (name == "@")
            continue;
        std::string held;
        if (!essentialNamed && contains(essential, name)) {
            differences.found.push_back(
                where + " names " + name + ", which build-essential brings to every Debian build");
            continue;
        }
        if (contains(wanted, name) || (essentialNamed && name == "build-essential")) {
            held = name;
        } else {
            for (const std::string& package : wanted) {
                const auto provided = dpkgRelations(package, "Provides");
                if (!provided)
                    differences.unknownProviders.insert(package);
                else if (contains(*provided, name))
                    held = package;
            }
        }
        if (held.empty())
            differences.found.push_back(
                where + " names " + name + ", which setup.sh's lists " + listNames + " have not");
        else
            found.push_back(held);
    }
    for (const std::string& package : wanted) {
        if (contains(found, package)
            || (contains(essential, package) && (!essentialNamed || contains(found, "build-essential"))))
            continue;
        differences.found.push_back(where + " lacks " + package + ", of setup.sh's lists " + listNames);
    }
}

TEST(PackageRelations, NameSetupsLists)
{
    const std::string missing = missingTool({ "dpkg-query dpkg" });
    if (!missing.empty())
        GTEST_SKIP() << missing;
    auto essential = dpkgRelations("build-essential", "Depends");
    if (!essential)
        GTEST_SKIP() << "build-essential is missing (Debian: build-essential), whose packages the files need not name";
    essential->push_back("build-essential");

    Differences differences;
    const std::string control = sourceTree + "/debian/control";
    const std::string buildDepends = deb822Field(control, "Build-Depends");
    check(differences, *essential, "debian/control's Build-Depends", relationNames(buildDepends, ""), false,
        { "build", "package" });
    check(differences, *essential, "debian/control's Build-Depends <!nocheck>",
        relationNames(buildDepends, "<!nocheck>"), false, { "suite", "checks" });
    const std::string tests = sourceTree + "/debian/tests/control";
    check(differences, *essential, "debian/tests/control's Depends", relationNames(deb822Field(tests, "Depends"), ""),
        true, { "build", "suite" });

    if (!differences.found.empty() && !differences.unknownProviders.empty()) {
        std::string providers;
        for (const std::string& package : differences.unknownProviders)
            providers += (providers.empty() ? "" : " ") + package;
        GTEST_SKIP() << "a name of the files may be provided by packages that are missing here (Debian: " << providers
                     << ")";
    }
    std::string found;
    for (const std::string& difference : differences.found)
        found += "\n  " + difference;
    EXPECT_EQ(found, "") << "the packages differ from setup.sh's lists, their one home";
}

} // namespace
