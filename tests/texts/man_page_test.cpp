// The manual page that the build makes renders without a warning, by groff
// and by mandoc's stricter lint, which also judges its style (lines of at
// most 80 bytes, among others).

#include "assertions.h"
#include "child_process.h"
#include "facts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Passes when TOOL, run on the page with ARGUMENTS before its path, exits
// with status 0 and prints nothing: here it prints nothing but its findings.
testing::AssertionResult saysNothingOfThePage(const std::string& tool, std::vector<std::string> arguments)
{
    arguments.emplace_back(facts::manPage);
    const Result result = run(toolLaunch(tool, arguments));
    const std::string said = result.output + result.error;
    if (!said.empty())
        return testing::AssertionFailure() << tool << " says of " << facts::manPage << ":\n" << said;
    return exitedWith(result.status, 0);
}

TEST(ManPage, RendersWithoutWarnings)
{
    if (std::string(facts::groff).empty())
        GTEST_SKIP() << "groff is missing (Debian: groff-base)";
    EXPECT_TRUE(saysNothingOfThePage(facts::groff, { "-man", "-ww", "-z" }));
}

TEST(ManPage, PassesMandocLint)
{
    if (std::string(facts::mandoc).empty())
        GTEST_SKIP() << "mandoc is missing (Debian: mandoc)";
    EXPECT_TRUE(saysNothingOfThePage(facts::mandoc, { "-T", "lint", "-W", "style" }));
}

} // namespace
