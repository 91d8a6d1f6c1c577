// The report that the program prints, worked out by the tests themselves.
#pragma once

#include <string>
#include <vector>

// The build settings the program under test was built with.
struct Settings {
    std::string version;
    std::string siteHost;
    int successRate = 0;
    int trialCount = 0;
};

const Settings& builtSettings();

// The lines of a whole report: the banner, the rate line and a line a roll.
int reportLines(const Settings& settings);

// The report that a run seeded with SEED prints, worked out with this
// process's own C library generator, which the program shares.
std::string expectedReport(const Settings& settings, unsigned int seed);

// The rolls that the generator yields for SEED.
std::vector<int> rollsFor(unsigned int seed, int count);

// A second of late 2026: a clock whose report the tests know.
constexpr long long SomeSecond = 1797000000;
