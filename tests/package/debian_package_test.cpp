// Debian's package of the source, made as a packager makes it, with
// dpkg-buildpackage, from copies of the source below the work folder, and
// checked:
//   Build           makes it twice, side by side, without its tests
//                   (nocheck: they are this suite, which runs already): in
//                   first/ with parallel jobs, as dpkg-buildpackage builds by
//                   default, and in second/ from files checked out at
//                   another time (the second after the release's, which must
//                   not show, and not a later one, which ninja takes for a
//                   clock gone wrong), under another umask, time zone,
//                   locale and number of jobs; the other cases use them
//   Contents        its layout and control fields, and the program run from it
//   Lintian         this machine's lintian passes the .changes by the rule below
//   HardeningCheck  this machine's hardening-check passes its program
//   Blhc            blhc finds every flag of Debian's in the first build's log
//   Reproducible    the two builds made the same .deb

#include "assertions.h"
#include "child_process.h"
#include "expected_report.h"
#include "facts.h"
#include "package_tools.h"
#include "read_file.h"
#include "read_output.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path packageDir = facts::packageDir;

struct Built {
    fs::path package;
    fs::path changes;
};

// The .deb and the .changes that Build made in folder NAME of the work
// folder; the test fails when there is not one of each.
Built builtIn(const std::string& name)
{
    std::vector<fs::path> debs;
    std::vector<fs::path> changes;
    std::error_code missing;
    for (const auto& entry : fs::directory_iterator(packageDir / name, missing)) {
        const std::string file = entry.path().filename().string();
        if (file.rfind("ostrafel_", 0) != 0)
            continue;
        if (entry.path().extension() == ".deb")
            debs.push_back(entry.path());
        else if (entry.path().extension() == ".changes")
            changes.push_back(entry.path());
    }
    if (debs.size() != 1 || changes.size() != 1) {
        ADD_FAILURE() << "not one .deb and one .changes in " << packageDir / name << " but " << debs.size() << " and "
                      << changes.size() << ": Package.build failed";
        return {};
    }
    return { debs[0], changes[0] };
}

// Unpacks PACKAGE into a new folder ROOT.
testing::AssertionResult unpack(const fs::path& package, const fs::path& root)
{
    fs::remove_all(root);
    return ranWell(runTool({ "dpkg-deb", { "-x", package.string(), root.string() } }));
}

// The package's tools, which every case needs (the build runs ninja,
// through debian/rules, which the suite does not need); and CMake's Ninja
// generator gives a tree whose path holds a dollar sign no install target
// in some versions (3.25 of Debian 12; not 3.31), so that debhelper cannot
// install the package's files. Where the path holds one, the generator of
// the cmake that debhelper runs is tried first, in a folder of the case's
// own.
class DebianPackage : public testing::Test {
protected:
    void SetUp() override
    {
        const std::string missing = missingTool({ "dpkg-buildpackage dpkg-dev", "dh debhelper", "ninja ninja-build" });
        if (!missing.empty())
            GTEST_SKIP() << missing;
        if (packageDir.string().find('$') == std::string::npos)
            return;
        const fs::path probe = packageDir
            / ("ninja-install-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(probe);
        writeFile(probe / "CMakeLists.txt",
            "cmake_minimum_required(VERSION 3.20)\nproject(probe NONE)\ninstall(FILES CMakeLists.txt DESTINATION .)\n");
        runTool({ "cmake", { "-G", "Ninja", "-S", probe.string(), "-B", (probe / "build").string() } });
        const Ran targets = runTool({ "ninja", { "-C", (probe / "build").string(), "-t", "targets", "all" } });
        fs::remove_all(probe);
        if (!std::regex_search(targets.output, std::regex("(^|\n)install:")))
            GTEST_SKIP() << "CMake's Ninja generator, which the package's build runs, makes no install target in a "
                            "folder whose path holds '$', as "
                         << packageDir.string() << " does: build in another folder to check the package";
    }
};

// Whether PATH, below the source folder, is no file of a clean checkout: a
// build tree, whatever its name (this suite's, and any folder with a CMake
// cache), git's files, or what an earlier package build left in debian/.
bool leftOut(const fs::path& path, const fs::path& relative)
{
    const std::string name = relative.filename().string();
    const std::string parent = relative.parent_path().filename().string();
    std::error_code none;
    return name == ".git" || fs::equivalent(path, facts::buildDir, none)
        || (fs::is_directory(fs::symlink_status(path)) && fs::exists(path / "CMakeCache.txt"))
        || (parent == "debian" && (name == "ostrafel" || name == ".debhelper" || name == "files"))
        || name == "debhelper-build-stamp"
        || (name.size() > 10 && name.compare(name.size() - 10, 10, ".substvars") == 0);
}

// Makes folder TO a copy of the source folder (links as links), but for
// what leftOut() takes.
void copySource(const fs::path& to)
{
    const fs::path from = facts::sourceDir;
    fs::create_directories(to);
    for (auto entry = fs::recursive_directory_iterator(from); entry != fs::recursive_directory_iterator(); ++entry) {
        const fs::path relative = entry->path().lexically_relative(from);
        if (leftOut(entry->path(), relative)) {
            if (entry->is_directory() && !entry->is_symlink())
                entry.disable_recursion_pending();
            continue;
        }
        const fs::path copied = to / relative;
        if (entry->is_symlink())
            fs::copy_symlink(entry->path(), copied);
        else if (entry->is_directory())
            fs::create_directories(copied);
        else
            fs::copy_file(entry->path(), copied, fs::copy_options::overwrite_existing);
    }
}

TEST_F(DebianPackage, Build)
{
    for (const char* name : { "first", "second" }) {
        const fs::path copy = packageDir / name / "ostrafel";
        fs::remove_all(packageDir / name);
        copySource(copy);
        // With the modes of a checkout under umask 022, whatever this one's
        // umask was: the copy is no checkout, so debian/rules clean would
        // take a file that others may not read for a person's own and stop.
        ASSERT_TRUE(ranWell(runTool({ "chmod", { "-R", "u+rw,go=u,go-w", copy.string() } })));
    }
    // Both start from the environment of Debian's builders, who build with
    // the release's own compiler and flags: this one's CC, CXX and flags
    // are the source's own test run's.
    Tool build { "sh",
        { "-c", R"(
      build() { (cd "$1/ostrafel" && eval "$2" && dpkg-buildpackage -us -uc) >"$1/build.log" 2>&1; }
      build "$0" "$1" & first=$!
      build "$2" "$3" || exit 1
      wait "$first")",
            (packageDir / "first").string(),
            "umask 022 && export LC_ALL=C TZ=UTC DEB_BUILD_OPTIONS='nocheck parallel=2'",
            (packageDir / "second").string(),
            R"sh(umask 002 && find . -exec touch -h -d "@$(($(dpkg-parsechangelog -STimestamp) + 1))" {} + &&
      export LC_ALL=C.UTF-8 TZ=XST-14 DEB_BUILD_OPTIONS='nocheck parallel=1' DEB_BUILD_PROFILES=nocheck)sh" } };
    build.unset = { "SOURCE_DATE_EPOCH", "MAKEFLAGS", "MFLAGS", "DEB_BUILD_PROFILES", "CC", "CXX", "CFLAGS", "CXXFLAGS",
        "CPPFLAGS", "LDFLAGS" };
    const Ran built = runTool(build);
    ASSERT_TRUE(ranWell(built)) << "dpkg-buildpackage in " << packageDir / "first"
                                << ":\n"
                                << readFile((packageDir / "first" / "build.log").string()) << "\ndpkg-buildpackage in "
                                << packageDir / "second"
                                << ":\n"
                                << readFile((packageDir / "second" / "build.log").string());
    builtIn("first");
    builtIn("second");
}

// The fields of dpkg-deb --show's FORMAT, split at '|'.
std::vector<std::string> controlFields(const std::string& text)
{
    std::vector<std::string> found(1);
    for (const char c : text) {
        if (c == '|')
            found.emplace_back();
        else
            found.back() += c;
    }
    return found;
}

TEST_F(DebianPackage, Contents)
{
    const Built built = builtIn("first");
    ASSERT_FALSE(built.package.empty());
    // The package's version is its changelog's (a binNMU's adds to the
    // project's); the file's name leaves out an epoch.
    const Ran changelog = runTool({ "dpkg-parsechangelog",
        { "-l", (packageDir / "first" / "ostrafel" / "debian" / "changelog").string(), "-SVersion" } });
    ASSERT_TRUE(ranWell(changelog));
    const std::string version = changelog.output.substr(0, changelog.output.find('\n'));
    const std::string fileVersion = std::regex_replace(version, std::regex("^[0-9]+:"), "");
    const std::string fileName = built.package.filename().string();
    const std::string prefix = "ostrafel_" + fileVersion + "_";
    EXPECT_TRUE(fileName.rfind(prefix, 0) == 0
        && std::regex_match(fileName.substr(std::min(prefix.size(), fileName.size())), std::regex("[a-z0-9]+\\.deb")))
        << "the package file is named " << fileName << ", not " << prefix << "ARCH.deb";

    const Ran shown = runTool({ "dpkg-deb",
        { "--show", "--showformat=${Package}|${Version}|${Section}|${Depends}|${Description}",
            built.package.string() } });
    ASSERT_TRUE(ranWell(shown));
    const std::vector<std::string> control = controlFields(shown.output);
    ASSERT_EQ(control.size(), 5U) << shown.output;
    EXPECT_EQ(control[0], "ostrafel");
    EXPECT_EQ(control[1], version);
    EXPECT_EQ(control[2], "games");
    EXPECT_EQ(control[3].substr(0, 5), "libc6") << "Depends: " << control[3];
    EXPECT_TRUE(std::regex_search(control[4], std::regex("^[^\n]+\n [^\n]+"))) << "Description: " << control[4];

    // A game in /usr/games, its page in section 6; the licence as Debian's
    // copyright file, and a native package's changelog; the players'
    // README, which debhelper compresses once it is long, so that it may
    // bear .gz; not the builders' README.md.
    const Ran listed = runTool({ "dpkg-deb", { "--contents", built.package.string() } });
    ASSERT_TRUE(ranWell(listed));
    std::vector<std::string> paths;
    for (const std::string& line : linesOf(listed.output))
        if (line.find(" ./") != std::string::npos)
            paths.push_back(line.substr(line.find(" ./") + 1));
    const auto holds
        = [&paths](const std::string& path) { return std::find(paths.begin(), paths.end(), path) != paths.end(); };
    const std::string doc = "./usr/share/doc/ostrafel/";
    for (const std::string& path : { std::string("./usr/games/ostrafel"),
             std::string("./usr/share/man/man6/ostrafel.6.gz"), doc + "copyright", doc + "changelog.gz" })
        EXPECT_TRUE(holds(path)) << "the package holds no " << path << ":\n" << listed.output;
    EXPECT_TRUE(holds(doc + "README") || holds(doc + "README.gz")) << "the package holds no " << doc << "README:\n"
                                                                   << listed.output;
    for (const std::string& path : { std::string("./usr/bin/"), doc + "LICENSE", doc + "README.md" })
        EXPECT_FALSE(std::any_of(
            paths.begin(), paths.end(), [&path](const std::string& held) { return held.rfind(path, 0) == 0; }))
            << "the package holds " << path << ":\n"
            << listed.output;

    // Its program, built with the shipped settings, prints the report of
    // the second it started in.
    const fs::path root = packageDir / "root";
    ASSERT_TRUE(unpack(built.package, root));
    Launch launch = toolLaunch((root / "usr" / "games" / "ostrafel").string(), {});
    const long long started = std::time(nullptr);
    const Result result = run(launch);
    const long long ended = std::time(nullptr);
    EXPECT_TRUE(endedCleanly(result));
    const Settings shipped { facts::version, facts::shippedSiteHost, std::stoi(facts::shippedSuccessRate),
        std::stoi(facts::shippedTrialCount) };
    bool known = false;
    for (long long second = started; second <= ended && !known; ++second)
        known = result.output == expectedReport(shipped, static_cast<unsigned int>(second));
    EXPECT_TRUE(known) << "the package's program printed:\n"
                       << result.output << "which is not the report of " << started << ", which is:\n"
                       << expectedReport(shipped, static_cast<unsigned int>(started));
}

// The tags that lintian may say on any release, as SEVERITY:TAG. The
// package is for unstable, but Debian 12's tools must still build and judge
// it, and that keeps the pedantic ones.
// lintian.cmake judges CI's cross-built package by the same rule and tags.
const char* const allowedTags[] = {
    // lintian's word that it is older than the package's Standards-Version.
    "W:newer-standards-version",
    // Compat 14 does not build with Debian 12's debhelper, whose highest
    // stable level is 13.
    "P:package-uses-old-debhelper-compat-version",
    // Without the field, Debian 12's lintian warns recommended-field.
    "P:redundant-priority-optional-field",
    // Without the field, Debian 12's dpkg builds the package as root,
    // through a fakeroot that no build dependency brings.
    "P:redundant-rules-requires-root-no-field",
};

// A folder for lintian's temporary files: lintian takes its arguments and
// TMPDIR as text and encodes them again, so it finds no file under a folder
// whose name is not ASCII (/home/josé). So it is made in the work folder
// where that path is ASCII, and in /tmp otherwise.
fs::path temporaryFolder()
{
    const std::string base = packageDir.string();
    const bool ascii = std::all_of(base.begin(), base.end(), [](char c) { return (c & 0x80) == 0; });
    std::string pattern = (ascii ? base : std::string("/tmp")) + "/lintian.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a folder " << pattern;
        return {};
    }
    return pattern;
}

// This machine's lintian, at its most pedantic, by one rule for every Debian
// release: no error and no warning, but the allowed ones above; and a
// lintian as new as the package (one that does not say
// newer-standards-version) says nothing at all but what they hold, while an
// older one's pedantic and informational tags pass, as the package is made
// for a later release than that lintian knows. It is given the .changes by
// its own name, from its folder, as its path may not be ASCII.
TEST_F(DebianPackage, Lintian)
{
    const std::string missing = missingTool({ "lintian lintian" });
    if (!missing.empty())
        GTEST_SKIP() << missing;
    const Built built = builtIn("first");
    ASSERT_FALSE(built.changes.empty());
    const fs::path temporary = temporaryFolder();
    ASSERT_FALSE(temporary.empty());
    Tool lintian { "lintian",
        { "--pedantic", "-EvI", "--show-overrides", "--fail-on", "none", built.changes.filename().string() } };
    lintian.folder = built.changes.parent_path();
    lintian.environment = { "TMPDIR=" + temporary.string() };
    const Ran said = runTool(lintian);
    fs::remove_all(temporary);
    const std::string versionLine = runTool({ "lintian", { "--version" } }).output;
    const std::string version = versionLine.substr(0, versionLine.find('\n'));
    // A lintian that could not run judged nothing. As root, lintian warns
    // on standard error that it should not be run so.
    ASSERT_TRUE(ranWell(said));
    ASSERT_FALSE(std::regex_search(said.error, std::regex("Skipping|cannot run|Warning in processable")))
        << version << " did not run whole: " << said.said();

    const bool older = std::regex_search(said.output, std::regex("(^|\n)W: [^\n]*: newer-standards-version "));
    const std::regex tag("^([A-Z]): [^:]+: ([a-z0-9][a-z0-9+.-]*)");
    std::string refused;
    for (const std::string& line : linesOf(said.output)) {
        std::smatch match;
        if (std::regex_search(line, match, tag)) {
            const std::string severity = match[1];
            const std::string named = severity + ":" + match[2].str();
            if (std::find(std::begin(allowedTags), std::end(allowedTags), named) != std::end(allowedTags)
                || (older && severity != "E" && severity != "W"))
                continue;
        }
        refused += line + "\n";
    }
    EXPECT_EQ(refused, "") << version << " on " << built.changes.string()
                           << " says what the package may not have. All it said:\n"
                           << said.output;
}

TEST_F(DebianPackage, HardeningCheck)
{
    const std::string missing = missingTool({ "hardening-check devscripts" });
    if (!missing.empty())
        GTEST_SKIP() << missing;
    const Built built = builtIn("first");
    ASSERT_FALSE(built.package.empty());
    const fs::path root = packageDir / "hardening-check";
    ASSERT_TRUE(unpack(built.package, root));
    // Two checks look for a marking that the linker gives a program only
    // when every object in it has it, and the C library's start files
    // (Scrt1.o, crti.o) have none, on Debian 12, 13 and unstable alike, so
    // they are turned off where this hardening-check has them:
    // --nocfprotection: x86's IBT and SHSTK, that -fcf-protection asks for.
    // --nobranchprotection: arm64's BTI and PAC (hardening-check 2.25 and
    //   later look for them on every architecture).
    const Ran help = runTool({ "hardening-check", { "--help" } });
    std::vector<std::string> arguments;
    for (const char* option : { "--nocfprotection", "--nobranchprotection" })
        if ((help.output + help.error).find(option) != std::string::npos)
            arguments.emplace_back(option);
    arguments.insert(arguments.end(), { "--", (root / "usr" / "games" / "ostrafel").string() });
    EXPECT_TRUE(ranWell(runTool({ "hardening-check", arguments })));
}

TEST_F(DebianPackage, Blhc)
{
    const std::string missing = missingTool({ "blhc blhc" });
    if (!missing.empty())
        GTEST_SKIP() << missing;
    ASSERT_FALSE(builtIn("first").package.empty());
    // Every flag but PIE, which Debian's compilers apply unasked (--debian).
    EXPECT_TRUE(ranWell(runTool({ "blhc", { "--all", "--debian", (packageDir / "first" / "build.log").string() } })));
}

TEST_F(DebianPackage, Reproducible)
{
    const Built first = builtIn("first");
    const Built second = builtIn("second");
    ASSERT_FALSE(first.package.empty() || second.package.empty());
    const std::string one = readFile(first.package.string());
    const std::string other = readFile(second.package.string());
    const auto differ = std::mismatch(one.begin(), one.end(), other.begin(), other.end());
    EXPECT_TRUE(one == other) << "two builds of one source differ: " << first.package << " (" << one.size()
                              << " bytes) and " << second.package << " (" << other.size() << " bytes), from byte "
                              << (differ.first - one.begin());
}

} // namespace
