// debian/salsa-ci.yml, the file from which Debian's forge would check the
// package. Salsa CI cannot run here: salsa_ci.py, with Python's YAML reader,
// checks the file for what the pipeline reads, and checks that it refuses
// the file with any of its demands broken.

#include "facts.h"
#include "package_tools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What salsa_ci.py says, given ARGUMENTS before the file.
Ran judged(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), facts::salsaCiScript);
    arguments.emplace_back(std::string(facts::sourceDir) + "/debian/salsa-ci.yml");
    return runTool({ "python3", arguments });
}

class SalsaCi : public testing::Test {
protected:
    void SetUp() override
    {
        const std::string missing = missingTool({ "python3 python3-yaml" });
        if (!missing.empty())
            GTEST_SKIP() << missing;
        if (runTool({ "python3", { "-c", "import yaml" } }).status != 0)
            GTEST_SKIP() << "Python's yaml module is missing (Debian: python3-yaml)";
    }
};

TEST_F(SalsaCi, IncludesThePipeline)
{
    EXPECT_TRUE(ranWell(judged({})));
}

TEST_F(SalsaCi, RefusesAFileThatMissesAJob)
{
    EXPECT_TRUE(ranWell(judged({ "--refuses" })));
}

} // namespace
