// Ostrafel: rolls a series of mix attempts at a fixed success rate.
// SPDX-License-Identifier: MIT

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

// What differs between platforms: how input is made to give up bytes as they
// are, whether it is a terminal that hands over whole lines, and how to wait
// until input is ready.
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

// Text mode looks past a carriage return for a line feed, and would take the
// byte after it from the next reader.
static void readInputAsBytes()
{
    _setmode(_fileno(stdin), _O_BINARY);
}

static bool inputFormsLines()
{
    return _isatty(_fileno(stdin)) != 0;
}

// Console and pipe reads block there, so a failed read is final.
static bool waitForInput()
{
    return false;
}
#else
#include <poll.h>
#include <termios.h>
#include <unistd.h>

static void readInputAsBytes() { }

static bool inputFormsLines()
{
    termios terminal {};
    return tcgetattr(STDIN_FILENO, &terminal) == 0 && (terminal.c_lflag & ICANON) != 0;
}

// True once input is ready, when a read failed only because none was there
// yet, as on a descriptor left non-blocking by another program. Those flags
// are shared with other processes, so they stay as they are; poll waits.
static bool waitForInput()
{
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
        return false;
    pollfd input = { STDIN_FILENO, POLLIN, 0 };
    while (poll(&input, 1, -1) < 0)
        if (errno != EINTR)
            return false;
    return true;
}
#endif

// OSTRAFEL_VERSION, OSTRAFEL_SITE_HOST, OSTRAFEL_SUCCESS_RATE and
// OSTRAFEL_TRIAL_COUNT are build settings, defined by CMakeLists.txt.

// Success rate in percent. The rate line and every verdict read this one value,
// so the rate printed is always the rate in force.
static const int ChaosSuccessRate = OSTRAFEL_SUCCESS_RATE;
static const int MixTrialCount = OSTRAFEL_TRIAL_COUNT;
// Rolls are percentages: 0 to 99.
static const int RollRange = 100;

// The next byte of input, or EOF at its end or on a read error.
static int readCharacter()
{
    int character = 0;
    while ((character = std::getchar()) == EOF && std::ferror(stdin) && waitForInput())
        std::clearerr(stdin);
    return character;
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

    // The run takes one character and leaves what follows to the next reader
    // of the same input, so input is read a byte at a time. At a terminal
    // that forms lines, the rest of the typed line is the answer too: none
    // of it may reach the shell as a command.
    readInputAsBytes();
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    int character = readCharacter();
    if (inputFormsLines())
        while (character != '\n' && character != EOF)
            character = readCharacter();
    return status;
}
