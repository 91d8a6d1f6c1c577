// Ostrafel: rolls a series of mix attempts at a fixed success rate.
// SPDX-License-Identifier: MIT

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#ifdef _WIN32
#include <io.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

// OSTRAFEL_VERSION, OSTRAFEL_SITE_HOST, OSTRAFEL_SUCCESS_RATE and
// OSTRAFEL_TRIAL_COUNT are build settings, defined by CMakeLists.txt.

// Success rate in percent. The rate line and every verdict read this one value,
// so the rate printed is always the rate in force.
static const int ChaosSuccessRate = OSTRAFEL_SUCCESS_RATE;
static const int MixTrialCount = OSTRAFEL_TRIAL_COUNT;
// Rolls are percentages: 0 to 99.
static const int RollRange = 100;
// The longest line a terminal hands over in one read: Linux ends a typed line
// at 4095 characters and its line feed.
static const int TypedLineMax = 4096;

static bool inputIsTerminal()
{
#ifdef _WIN32
    return _isatty(_fileno(stdin)) != 0;
#else
    return isatty(STDIN_FILENO) != 0;
#endif
}

// True when the closing read failed only because no input was there yet, as
// on a descriptor left non-blocking by another program, once input is ready.
static bool readAgainOnceReady()
{
#ifdef _WIN32
    return false; // console and pipe reads block there
#else
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
        return false;
    // The descriptor's flags are shared with other processes, so they stay
    // as they are; poll waits instead.
    pollfd input = { STDIN_FILENO, POLLIN, 0 };
    while (poll(&input, 1, -1) < 0)
        if (errno != EINTR)
            return false;
    return true;
#endif
}

// Takes the one character that ends the run, and leaves what follows it for
// the next reader of the same input.
static void waitForCharacter()
{
    // A terminal hands over the typed line whole, and the whole line is the
    // answer: none of it may reach the shell as a command. Any other input
    // gives up exactly one byte, as a shell's read does.
    if (inputIsTerminal()) {
        static char typedLine[TypedLineMax];
        std::setvbuf(stdin, typedLine, _IOFBF, sizeof typedLine);
    } else {
        std::setvbuf(stdin, nullptr, _IONBF, 0);
    }

    while (std::getchar() == EOF && std::ferror(stdin) && readAgainOnceReady())
        std::clearerr(stdin);
}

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

    waitForCharacter();
    return status;
}
