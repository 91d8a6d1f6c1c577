// Ostrafel: rolls a series of mix attempts at a fixed success rate.
// SPDX-License-Identifier: MIT

#include <cstdio>
#include <cstdlib>
#include <ctime>

// OSTRAFEL_VERSION, OSTRAFEL_SITE_HOST, OSTRAFEL_SUCCESS_RATE and
// OSTRAFEL_TRIAL_COUNT are build settings, defined by CMakeLists.txt.

// Success rate in percent. The rate line and every verdict read this one value,
// so the rate printed is always the rate in force.
static const int ChaosSuccessRate = OSTRAFEL_SUCCESS_RATE;
static const int MixTrialCount = OSTRAFEL_TRIAL_COUNT;
// Rolls are percentages: 0 to 99.
static const int RollRange = 100;

int main()
{
    std::srand(static_cast<unsigned int>(std::time(nullptr)));

    std::printf("Ostrafel %s (%s)\n", OSTRAFEL_VERSION, OSTRAFEL_SITE_HOST);
    std::printf("ChaosSuccessRate = %d\n", ChaosSuccessRate);
    for (int trial = 0; trial < MixTrialCount; ++trial) {
        const int roll = std::rand() % RollRange;
        if (roll < ChaosSuccessRate)
            std::printf("Random = %d  - Mix Success!!!\n", roll);
        else
            std::printf("Random = %d  - Mix Fail\n", roll);
    }

    // A pipe or a file would hold the report back until exit, while the
    // reader waits for it before pressing Enter. Flushing here also surfaces
    // a failed write, which must not pass for a finished report.
    int status = EXIT_SUCCESS;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::perror("ostrafel: write error");
        status = EXIT_FAILURE;
    }

    std::getchar();
    return status;
}
