// The program's ELF file, as readelf reads it, so that it holds for a
// program of any architecture: hardened as Debian's own programs are, and
// needing the C library alone.

#include "assertions.h"
#include "child_process.h"
#include "facts.h"
#include "suite_main.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Why the program has no checked calls, as its command line says; empty
// where it has them.
std::string unfortifiedBecause;

// What readelf, in the C locale, says of the program with OPTIONS; the test
// is skipped without readelf, and fails where readelf cannot read it.
std::string readElf(std::vector<std::string> options)
{
    options.insert(options.begin(), "--wide");
    options.push_back(target().program);
    const Result result = run(toolLaunch(facts::readelf, options));
    EXPECT_TRUE(exitedWith(result.status, 0)) << "readelf cannot read " << target().program << ":\n" << result.error;
    return result.output;
}

// Whether a line of TEXT matches PATTERN.
bool hasLine(const std::string& text, const char* pattern)
{
    const std::regex expression(pattern);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (std::regex_search(line, expression))
            return true;
    return false;
}

// The shared libraries that the ELF file's dynamic section needs.
std::vector<std::string> neededLibraries(const std::string& elf)
{
    const std::regex needed(R"(\(NEEDED\).*\[([^\]]+)\]$)");
    std::vector<std::string> found;
    std::istringstream lines(elf);
    std::smatch match;
    for (std::string line; std::getline(lines, line);)
        if (std::regex_search(line, match, needed))
            found.push_back(match[1]);
    return found;
}

// A position-independent executable, with read-only relocations bound at
// start-up, and the C library's checked calls unless its build cannot have
// them (its command line says why).
TEST(Program, IsHardened)
{
    if (std::string(facts::readelf).empty())
        GTEST_SKIP() << "readelf is missing (Debian: binutils)";
    const std::string elf = readElf({ "--file-header", "--program-headers", "--dynamic", "--dyn-syms" });
    std::vector<std::string> lacks;
    if (!hasLine(elf, R"(Type: +DYN )") || !hasLine(elf, R"(\(FLAGS_1\) +Flags:.* PIE)"))
        lacks.emplace_back("a position-independent executable");
    if (!hasLine(elf, R"(^ +GNU_RELRO )"))
        lacks.emplace_back("read-only relocations (-z relro)");
    if (!hasLine(elf, R"(\(FLAGS\) +.*BIND_NOW)") && !hasLine(elf, R"(\(FLAGS_1\) +Flags:.* NOW)"))
        lacks.emplace_back("immediate binding (-z now)");
    // ppc64el's long double is IEEE 128-bit from GCC 16 on, and its checked
    // printf is then __printf_chkieee128.
    if (unfortifiedBecause.empty() && !hasLine(elf, R"( UND __[a-z]+_chk(ieee128)?@)"))
        lacks.emplace_back("fortified C library calls (_FORTIFY_SOURCE)");
    EXPECT_EQ(lacks, std::vector<std::string>()) << target().program << " lacks those; readelf says:\n" << elf;
    if (!unfortifiedBecause.empty())
        std::printf("Its checked calls are not judged, as %s.\n", unfortifiedBecause.c_str());
}

// The C library (libc.so.6.1 on alpha) and its dynamic loader (which some
// architectures' programs name), and nothing else, such as the C++ runtime,
// which the program does not use.
TEST(Program, LoadsOnlyTheCLibrary)
{
    if (std::string(facts::readelf).empty())
        GTEST_SKIP() << "readelf is missing (Debian: binutils)";
    const std::string elf = readElf({ "--dynamic" });
    const std::regex libc(R"(libc\.so\.6(\.1)?)");
    const std::regex loader(R"(ld(64)?[-a-z0-9]*\.so\.[0-9]+)");
    bool hasLibc = false;
    std::vector<std::string> others;
    for (const std::string& library : neededLibraries(elf)) {
        if (std::regex_match(library, libc))
            hasLibc = true;
        else if (!std::regex_match(library, loader))
            others.push_back(library);
    }
    EXPECT_TRUE(hasLibc) << target().program << " does not need the C library; readelf says:\n" << elf;
    EXPECT_EQ(others, std::vector<std::string>())
        << "libraries that " << target().program << " needs besides the C library; readelf says:\n"
        << elf;
}

} // namespace

// Besides GoogleTest's flags, the program whose ELF file it judges, which it
// needs unless it only lists its cases, and why that program has no checked
// calls, where it cannot have them:
//   --program=PATH [--unfortified-because=TEXT]
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    std::string& program = mutableTarget().program;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--program=", 0) == 0)
            program = argument.substr(std::strlen("--program="));
        else if (argument.rfind("--unfortified-because=", 0) == 0)
            unfortifiedBecause = argument.substr(std::strlen("--unfortified-because="));
        else {
            std::fprintf(stderr, "%s: unknown argument '%s'\n", argv[0], argv[i]);
            return 2;
        }
    }
    if (program.empty() && !GTEST_FLAG_GET(list_tests)) {
        std::fprintf(stderr, "%s: name the program to judge: --program=PATH\n", argv[0]);
        return 2;
    }
    return RUN_ALL_TESTS();
}
