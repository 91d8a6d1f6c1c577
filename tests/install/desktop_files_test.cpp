// The desktop entry, the icon and the AppStream metadata, as the install
// lays them out. Desktop.install installs the build tree in each way of the
// table below, each into a folder of the tests' own; the other cases but
// Desktop.exec judge those installs (ctest's fixture desktop-install):
//   entry     desktop-file-validate passes the entry
//   metainfo  appstreamcli validate --pedantic --no-net passes the metadata
//   links     each install's entry starts, in a terminal, the program that
//             the install put in its program folder, with an installed icon,
//             and the metadata launches that entry and provides that program
//   exec      the entry's Exec value is valid for any install path, from a
//             table of awkward ones
//   compose   appstreamcli compose makes of the install, as a software
//             centre's catalog, a component with the icon cached in 48, 64
//             and 128 pixels, filed under Game
//   launch    GLib's launcher starts the entry of the install into a home
//             folder in a terminal, under an X server of its own
//             (desktop_launch.sh), whose screen shows the whole report;
//             Enter closes it

#include "assertions.h"
#include "deadline.h"
#include "expected_report.h"
#include "facts.h"
#include "install_tree.h"
#include "pseudo_terminal.h"
#include "read_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The folder of the desktop files' installs and of what the cases make.
std::string workDir()
{
    return std::string(facts::workDir) + "/desktop";
}

// The installs, each with its prefix as cmake --install is given it (none:
// the tree's own), and whether it runs under DESTDIR. Each runs in
// WORK/NAME/run, which a relative prefix is taken from. The validators judge
// the first, whose prefix has characters that an Exec value quotes or
// escapes.
struct Way {
    const char* name = nullptr;
    bool underDestdir = false;
    std::string prefix;
};

const std::vector<Way>& ways()
{
    static const std::vector<Way> table = {
        { "elsewhere", true, "/opt/100% \"other\" games of José $HOME" },
        { "home", false, workDir() + "/home/.local" },
        { "relative", false, "my games" },
        { "relative-under-destdir", true, "stage" },
        { "configured", true, "" },
    };
    return table;
}

// Where one of the ways installs.
struct Installed {
    std::string folder;
    // DESTDIR, or empty.
    std::string root;
    std::vector<std::string> prefixOption;
    // In words, for the messages.
    std::string how;
    // Where the entry must start the program.
    std::string program;
    // The installed share folder, under DESTDIR, and the entry and metadata.
    std::string share;
    std::string entry;
    std::string metainfo;
};

Installed installed(const Way& way)
{
    Installed to;
    const fs::path work = fs::path(workDir()) / way.name;
    to.folder = (work / "run").string();
    std::string prefix = facts::prefix;
    to.how = "with the configured prefix";
    if (way.underDestdir)
        to.root = (work / "root").string();
    if (!way.prefix.empty()) {
        to.prefixOption = { "--prefix", way.prefix };
        prefix = way.prefix;
        to.how = "with --prefix '" + way.prefix + "'";
    }
    if (!to.root.empty())
        to.how += " under DESTDIR " + to.root;
    if (fs::path(prefix).is_relative()) {
        // The folder as the install sees it, through any link.
        fs::create_directories(to.folder);
        prefix = (fs::canonical(to.folder) / prefix).string();
    }
    to.program = (fs::path(prefix) / facts::programDir / "ostrafel").lexically_normal().string();
    to.share = to.root + prefix + "/share";
    to.entry = to.share + "/applications/" + facts::appId + ".desktop";
    to.metainfo = to.share + "/metainfo/" + facts::appId + ".metainfo.xml";
    return to;
}

// The one value of KEY in the entry at PATH; the test fails unless there is
// exactly one.
std::string entryValue(const std::string& path, const std::string& key)
{
    std::istringstream lines(readFile(path));
    std::vector<std::string> values;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(key + "=", 0) == 0)
            values.push_back(line.substr(key.size() + 1));
    EXPECT_EQ(values.size(), 1U) << path << " has these lines for " << key << ", not one";
    return values.empty() ? std::string() : values.front();
}

// The one argument that an Exec VALUE gives, read back as a desktop reads
// it: the string value's escapes, then the field codes' doubled percent
// sign, then the quoting of an argument that is quoted.
std::string execArgument(const std::string& value)
{
    std::string unescaped;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if ((value[i] == '\\' || value[i] == '%') && i + 1 < value.size() && value[i + 1] == value[i])
            ++i;
        unescaped += value[i];
    }
    if (unescaped.size() < 2 || unescaped.front() != '"' || unescaped.back() != '"')
        return unescaped;
    std::string argument;
    for (std::size_t i = 1; i + 1 < unescaped.size(); ++i) {
        if (unescaped[i] == '\\' && i + 2 < unescaped.size())
            ++i;
        argument += unescaped[i];
    }
    return argument;
}

// Passes when the validator COMMAND, in the C locale, exits with status 0
// on FILE and says nothing of it but what REMARKS (a regular expression,
// unless empty) match.
testing::AssertionResult passes(
    std::vector<std::string> command, const std::string& file, const std::string& remarks = "")
{
    const std::string tool = command.front();
    command.erase(command.begin());
    command.push_back(file);
    const Result result = run(toolLaunch(tool, command));
    const std::string said = result.output + result.error;
    const std::string rest = remarks.empty() ? said : std::regex_replace(said, std::regex(remarks), "");
    if (!rest.empty())
        return testing::AssertionFailure() << tool << " says of " << file << ":\n" << said;
    return exitedWith(result.status, 0) << " (" << tool << " on " << file << ")";
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(Desktop, install)
{
    for (const Way& way : ways()) {
        const Installed to = installed(way);
        fs::remove_all(fs::path(workDir()) / way.name);
        fs::create_directories(to.folder);
        const Result result = installTree(to.folder, to.root, to.prefixOption);
        const std::string log = result.output + result.error;
        ASSERT_TRUE(exitedWith(result.status, 0)) << "cmake --install " << to.how << " failed:\n" << log;
        // GLib's launcher cannot start a program whose path holds a percent
        // sign, which the install says (in lines that CMake wraps), and says
        // only then.
        const bool warned = std::regex_search(log, std::regex("holds[ \n]+'%'"));
        EXPECT_EQ(warned, contains(to.program, "%"))
            << "whether cmake --install " << to.how << ", which puts the program at " << to.program
            << ", says that GLib's launcher cannot start it:\n"
            << log;
    }
}

TEST(Desktop, entry)
{
    if (std::string(facts::desktopFileValidate).empty())
        GTEST_SKIP() << "desktop-file-validate is missing (Debian: desktop-file-utils)";
    EXPECT_TRUE(passes({ facts::desktopFileValidate }, installed(ways().front()).entry));
}

TEST(Desktop, metainfo)
{
    if (std::string(facts::appstreamcli).empty())
        GTEST_SKIP() << "appstreamcli is missing (Debian: appstream)";
    const Result version = run(toolLaunch(facts::appstreamcli, { "--version" }));
    // Its closing line, and before AppStream 1.0, which brought the tag that
    // names the developers, its note that it does not know that tag.
    std::string remarks = R"(\n?[^\n]* Validation was successful[.:][^\n]*\n$)";
    if (std::regex_search(version.output, std::regex("version: 0\\.")))
        remarks = "^(I: " + std::regex_replace(std::string(facts::appId), std::regex("\\."), "\\.")
            + ":[0-9]+: unknown-tag developer\n\n)?" + remarks;
    else
        remarks = "^" + remarks;
    EXPECT_TRUE(passes(
        { facts::appstreamcli, "validate", "--pedantic", "--no-net" }, installed(ways().front()).metainfo, remarks));
}

TEST(Desktop, links)
{
    for (const Way& way : ways()) {
        const Installed to = installed(way);
        const std::string exec = entryValue(to.entry, "Exec");
        EXPECT_EQ(execArgument(exec), to.program) << to.entry << ", installed " << to.how << ", has Exec=" << exec;
        EXPECT_TRUE(fs::exists(to.root + to.program))
            << "no program at " << to.root + to.program << ", installed " << to.how;
    }
    const Installed to = installed(ways().front());
    EXPECT_EQ(entryValue(to.entry, "Terminal"), "true") << to.entry << " starts the program outside a terminal";
    const std::string icon = entryValue(to.entry, "Icon");
    EXPECT_TRUE(fs::exists(to.share + "/icons/hicolor/scalable/apps/" + icon + ".svg"))
        << to.entry << " shows the icon '" << icon << "', which the install has no SVG of";
    const std::string metadata = readFile(to.metainfo);
    for (const std::string& element :
        { "<launchable type=\"desktop-id\">" + std::string(facts::appId) + ".desktop</launchable>",
            std::string("<binary>ostrafel</binary>") })
        EXPECT_TRUE(contains(metadata, element)) << to.metainfo << " has no " << element << ":\n" << metadata;
}

TEST(Desktop, exec)
{
    if (std::string(facts::desktopFileValidate).empty())
        GTEST_SKIP() << "desktop-file-validate is missing (Debian: desktop-file-utils)";
    const fs::path work = fs::path(workDir()) / "exec";
    fs::create_directories(work);
    // The paths and their Exec arguments, as the install makes them.
    std::istringstream lines(readFile(facts::execArguments));
    for (std::string line; std::getline(lines, line);) {
        const std::string path = line.substr(0, line.find('\t'));
        const std::string exec = line.substr(line.find('\t') + 1);
        EXPECT_EQ(execArgument(exec), path) << "Exec=" << exec;
        const std::string file = (work / "exec.desktop").string();
        std::FILE* entry = std::fopen(file.c_str(), "w");
        ASSERT_NE(entry, nullptr) << "cannot write " << file;
        std::fprintf(entry, "[Desktop Entry]\nType=Application\nName=Ostrafel\nExec=%s\n", exec.c_str());
        std::fclose(entry);
        EXPECT_TRUE(passes({ facts::desktopFileValidate }, file)) << "for the program at " << path;
    }
}

TEST(Desktop, compose)
{
    if (std::string(facts::appstreamcli).empty())
        GTEST_SKIP() << "appstreamcli is missing (Debian: appstream)";
    // appstreamcli runs its composer, a package of its own.
    if (std::string(facts::appstreamcliCompose).empty())
        GTEST_SKIP() << "appstreamcli-compose is missing (Debian: appstream-compose)";
    // The install with the configured prefix, as a package lays it out.
    const Installed to = installed(ways().back());
    const std::string result = (fs::path(workDir()) / "compose").string();
    fs::remove_all(result);
    const Result composed = run(toolLaunch(facts::appstreamcli,
        { "compose", "--no-net", "--print-report=full", std::string("--prefix=") + facts::prefix, "--origin=ostrafel",
            "--result-root=" + result, to.root }));
    const std::string said = composed.output + composed.error;
    // Its report wraps its lines.
    if (composed.status != 0 && std::regex_search(said, std::regex("Unrecognized[ \n]+image[ \n]+file[ \n]+format")))
        GTEST_SKIP() << "the composer cannot read the SVG icon without gdk-pixbuf's loader (Debian: librsvg2-common):\n"
                     << said;
    ASSERT_TRUE(exitedWith(composed.status, 0)) << "appstreamcli compose on the install:\n" << said;
    const std::string catalog = result + facts::prefix + "/share/swcatalog";
    const Result unpacked = run(toolLaunch(facts::gzip, { "-dc", catalog + "/xml/ostrafel.xml.gz" }));
    ASSERT_TRUE(exitedWith(unpacked.status, 0)) << "gzip -dc on the catalog:\n" << unpacked.error << said;
    const std::string& components = unpacked.output;
    ASSERT_TRUE(contains(components, std::string("<id>") + facts::appId + "</id>"))
        << "appstreamcli compose made no component " << facts::appId << " of the install:\n"
        << said << components;
    for (const char* size : { "48", "64", "128" }) {
        std::smatch icon;
        const std::regex cached(
            std::string("<icon type=\"cached\" width=\"") + size + "\" height=\"" + size + "\">([^<]+)</icon>");
        const bool listed = std::regex_search(components, icon, cached);
        EXPECT_TRUE(listed && fs::exists(catalog + "/icons/ostrafel/" + size + "x" + size + "/" + icon[1].str()))
            << "appstreamcli compose made of the install no cached icon of " << size << " pixels:\n"
            << components;
    }
    std::smatch categories;
    EXPECT_TRUE(std::regex_search(components, categories, std::regex("<categories>[\\s\\S]*</categories>"))
        && contains(categories.str(), "<category>Game</category>"))
        << "appstreamcli compose made of the install a component not filed under Game:\n"
        << components;
}

// The report's lines, as the terminal showed them, each right for its roll.
void expectWholeReport(const std::string& shown)
{
    const Settings& settings = builtSettings();
    std::istringstream lines(shown);
    std::string line;
    std::getline(lines, line);
    EXPECT_TRUE(std::regex_match(
        line, std::regex("Ostrafel " + std::regex_replace(settings.version, std::regex("\\."), "\\.") + " \\(.+\\)")))
        << "the banner is '" << line << "'";
    std::getline(lines, line);
    EXPECT_EQ(line, "ChaosSuccessRate = " + std::to_string(settings.successRate));
    int rolls = 0;
    const std::regex rollLine("Random = (0|[1-9][0-9]?)  - Mix (Success!!!|Fail)");
    for (std::smatch roll; std::getline(lines, line); ++rolls) {
        ASSERT_TRUE(std::regex_match(line, roll, rollLine)) << "not a roll line: '" << line << "'";
        const bool success = std::stoi(roll[1].str()) < settings.successRate;
        EXPECT_EQ(roll[2].str(), success ? "Success!!!" : "Fail") << "the verdict of '" << line << "'";
    }
    EXPECT_EQ(rolls, settings.trialCount) << "roll lines in:\n" << shown;
}

TEST(Desktop, launch)
{
    std::string missing;
    const std::pair<const char*, const char*> tools[]
        = { { facts::xvfb, "Xvfb (Debian: xvfb)" }, { facts::xterm, "xterm (Debian: xterm)" },
              { facts::gio, "gio (Debian: libglib2.0-bin)" }, { facts::xdotool, "xdotool (Debian: xdotool)" } };
    for (const auto& [found, tool] : tools)
        if (std::string(found).empty())
            missing += std::string(missing.empty() ? "" : ", ") + tool;
    if (!missing.empty())
        GTEST_SKIP() << "to launch the entry as a desktop does, this check needs what is missing: " << missing;
    // xterm runs the program on a pseudo-terminal of its own.
    if (const std::string noTerminal = pseudoTerminalMissing(); !noTerminal.empty())
        GTEST_SKIP() << "xterm runs the game at a pseudo-terminal, and " << noTerminal;
    const Installed to = installed(ways()[1]);
    if (contains(to.program, "%"))
        GTEST_SKIP() << "GLib's launcher cannot start " << to.program
                     << ", whose path holds '%': build in a folder whose path has none to launch it";
    const std::string screen = workDir() + "/launch-screen.txt";
    // Each of the script's waits takes at most 10 seconds on the hardware.
    Launch launch = toolLaunch(facts::sh,
        { facts::launchScript, to.entry, fs::canonical(to.program).string(), workDir() + "/launch",
            std::to_string(reportLines(builtSettings())), std::to_string(10 * thisBuild::timeFactor), screen });
    launch.environment.insert(launch.environment.end(),
        { std::string("XVFB=") + facts::xvfb, std::string("XTERM=") + facts::xterm, std::string("GIO=") + facts::gio,
            std::string("XDOTOOL=") + facts::xdotool });
    const Result launched = run(launch);
    ASSERT_TRUE(exitedWith(launched.status, 0))
        << to.entry << ", launched by GLib's launcher, did not show its report and close on Enter:\n"
        << launched.output << launched.error;
    // The screen's rows below the report are empty, and xterm writes the
    // second cell of a wide character as U+FFFF.
    std::string shown = readFile(screen);
    for (std::size_t at; (at = shown.find("\xef\xbf\xbf")) != std::string::npos;)
        shown.erase(at, 3);
    while (shown.size() > 1 && shown.compare(shown.size() - 2, 2, "\n\n") == 0)
        shown.pop_back();
    EXPECT_EQ(shown.find('\r'), std::string::npos) << "the screen shows a carriage return:\n" << shown;
    expectWholeReport(shown);
}

} // namespace
