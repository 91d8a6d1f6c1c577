// The changelog's latest entry: any upload of this release builds, as
// Debian's tools make its version of the project's, and its program says the
// project's version; an entry for another release stops the configure.

#include "assertions.h"
#include "build_tree.h"
#include "child_process.h"
#include "this_build.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;

// This source with ENTRY on top of its changelog, in a folder of its own
// under the tests' folder, removed afterwards: each of its files and folders
// links to the source's, but debian/changelog, which is written anew.
class SourceWithEntry {
public:
    explicit SourceWithEntry(const std::string& entry)
    {
        std::string pattern = std::string(thisBuild::scratchDir) + "/source of José-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
        path = pattern;
        const fs::path source = thisBuild::sourceDir;
        for (const fs::path& folder : { fs::path(), fs::path("debian") })
            for (const fs::directory_entry& file : fs::directory_iterator(source / folder)) {
                const fs::path name = folder / file.path().filename();
                if (name != "debian" && name != "debian/changelog")
                    fs::create_symlink(file.path(), path / name);
                else if (name == "debian")
                    fs::create_directory(path / name);
            }
        std::ifstream changelog(source / "debian/changelog", std::ios::binary);
        std::ofstream(path / "debian/changelog", std::ios::binary) << entry << changelog.rdbuf();
    }
    ~SourceWithEntry() { fs::remove_all(path); }
    SourceWithEntry(const SourceWithEntry&) = delete;
    SourceWithEntry& operator=(const SourceWithEntry&) = delete;

    fs::path path;
};

// The project's version with its last number one higher: the next release.
std::string nextRelease()
{
    std::string version = thisBuild::version;
    const std::size_t last = version.find_last_of('.') + 1;
    return version.substr(0, last) + std::to_string(std::stoi(version.substr(last)) + 1);
}

struct Upload {
    // Names the case in test names and failure messages.
    friend void PrintTo(const Upload& u, std::ostream* os) { *os << u.name; }

    const char* name = nullptr;
    // Its version: the project's, with this before it and this after it.
    const char* before = "";
    const char* after = "";
    // What follows the version on the entry's first line, and the entry's text.
    const char* rest = "unstable; urgency=medium";
    const char* text = "  * Non-maintainer upload.\n";
    // Whether it is of this release, which the configure must take.
    bool ofThisRelease = true;
    // Its version instead, for another release. Without an initializer g++
    // warns of each row that leaves it out.
    std::string other {}; // NOLINT(readability-redundant-member-init)
};

class LatestEntry : public testing::TestWithParam<Upload> { };

TEST_P(LatestEntry, BuildsForAnUploadOfThisReleaseOnly)
{
    const Upload& u = GetParam();
    const std::string version = u.other.empty() ? std::string(u.before) + thisBuild::version + u.after : u.other;
    const std::string entry = "ostrafel (" + version + ") " + u.rest + "\n\n" + u.text
        + "\n -- A Builder <builder@example.org>  Tue, 05 Jan 2027 01:00:00 +0000\n\n";
    SourceWithEntry source(entry);
    BuildTree tree("");
    tree.source = source.path.string();
    std::string log;
    const int status = tree.configure({ "-DBUILD_TESTING=OFF" }, log);
    if (!u.ofThisRelease) {
        EXPECT_NE(status, 0) << log;
        // CMake wraps its message's lines.
        std::string words;
        for (const char c : log)
            if (!std::isspace(static_cast<unsigned char>(c)))
                words += c;
            else if (!words.empty() && words.back() != ' ')
                words += ' ';
        EXPECT_NE(words.find("its latest entry must be for version " + std::string(thisBuild::version) + ","),
            std::string::npos)
            << log;
        return;
    }
    ASSERT_EQ(status, 0) << log;
    ASSERT_EQ(tree.build({ "ostrafel" }, log), 0) << log;
    Launch launch;
    launch.program = tree.path + "/ostrafel";
    const Result result = run(launch);
    EXPECT_TRUE(endedCleanly(result));
    const std::string banner = "Ostrafel " + std::string(thisBuild::version) + " (";
    EXPECT_EQ(result.output.substr(0, banner.size()), banner) << result.output;
}

INSTANTIATE_TEST_SUITE_P(Configure, LatestEntry,
    // A binNMU's entry as sbuild --make-binNMU writes it.
    testing::Values(Upload { "BinNmu", "", "+b1", "unstable; urgency=low, binary-only=yes",
                        "  * Binary-only non-maintainer upload for amd64; no source changes.\n"
                        "  * Rebuild against the new C library.\n" },
        // Salsa CI's build jobs add one to the version of the entry they build.
        Upload { "SalsaCiBuild", "", "+salsaci+20270105+1", "UNRELEASED; urgency=medium" },
        Upload { "NonMaintainerUpload", "", "+nmu1" },
        Upload { "StableUpdate", "", "+deb12u1", "bookworm; urgency=medium" },
        Upload { "Backport", "", "~bpo12+1", "bookworm-backports; urgency=medium" },
        Upload { "DebianRevisionWithEpoch", "1:", "-1" },
        Upload {
            "NextRelease", "", "", "unstable; urgency=medium", "  * New upstream release.\n", false, nextRelease() },
        // Other releases that begin with the same characters.
        Upload { "LongerVersion", "", ".1", "unstable; urgency=medium", "  * New upstream release.\n", false },
        Upload { "NumberWithAnotherDigit", "", "0", "unstable; urgency=medium", "  * New upstream release.\n", false }),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
