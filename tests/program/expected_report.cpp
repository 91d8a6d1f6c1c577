#include "expected_report.h"

#include "this_build.h"

#include <cstdlib>

const Settings& builtSettings()
{
    static const Settings settings { thisBuild::version, thisBuild::siteHost, thisBuild::successRate,
        thisBuild::trialCount };
    return settings;
}

int reportLines(const Settings& settings)
{
    return 2 + settings.trialCount;
}

std::vector<int> rollsFor(unsigned int seed, int count)
{
    std::srand(seed);
    std::vector<int> rolls;
    for (int i = 0; i < count; ++i)
        rolls.push_back(std::rand() % 100);
    return rolls;
}

std::string expectedReport(const Settings& settings, unsigned int seed)
{
    std::string report = "Ostrafel " + settings.version + " (" + settings.siteHost + ")\n";
    report += "ChaosSuccessRate = " + std::to_string(settings.successRate) + "\n";
    for (const int roll : rollsFor(seed, settings.trialCount)) {
        report += "Random = " + std::to_string(roll);
        report += roll < settings.successRate ? "  - Mix Success!!!\n" : "  - Mix Fail\n";
    }
    return report;
}
