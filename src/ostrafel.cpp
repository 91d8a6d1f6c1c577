// Ostrafel: rolls a series of mix attempts at a fixed success rate.
// SPDX-License-Identifier: MIT

#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

// What differs between platforms: how input is made to give up bytes as they
// are, whether it is a terminal that hands over whole lines, how to wait
// until input is ready, and how the report is written out.
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

// Text mode looks past a carriage return for a line feed, and would take the
// byte after it from the next reader.
static void readInputAsBytes()
{
    _setmode(_fileno(stdin), _O_BINARY);
}

// True when input is a console, which hands over whole lines; its read
// waits for them, so there is nothing to wait for first.
static bool awaitInput()
{
    return _isatty(_fileno(stdin)) != 0;
}

// Console and pipe reads block there, so a failed read is final.
static bool waitForInput()
{
    return false;
}

// Console and pipe writes block there too, so stdio's write is the whole
// story; it also turns each line feed into the CR LF that Windows shows.
static bool writeOutput(const char* bytes, std::size_t length)
{
    return std::fwrite(bytes, 1, length, stdout) == length && std::fflush(stdout) == 0;
}
#else
#include <poll.h>
#include <termios.h>
#include <unistd.h>

static void readInputAsBytes() { }

// True once DESCRIPTOR is ready for EVENT; false when poll fails.
static bool pollUntilReady(int descriptor, short event)
{
    pollfd stream = { descriptor, event, 0 };
    while (poll(&stream, 1, -1) < 0)
        if (errno != EINTR)
            return false;
    return true;
}

// True once DESCRIPTOR is ready for EVENT, when a call on it failed only
// because it was not ready yet, as one left non-blocking by another program
// is. Those flags are shared with other processes, so they stay as they are;
// poll waits.
static bool waitUntilReady(int descriptor, short event)
{
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
        return false;
    return pollUntilReady(descriptor, event);
}

// True when input is a terminal that forms lines. At a terminal that does
// not, a read with MIN at 0 returns at once, with nothing when no key has
// been typed yet, so the run waits there until one is; with MIN above 0 the
// read itself waits for the first byte, where a poll would wait for MIN of
// them. The settings are shared with the programs that run at the terminal
// next, so they stay as they are.
static bool awaitInput()
{
    termios terminal {};
    if (tcgetattr(STDIN_FILENO, &terminal) != 0)
        return false;
    if ((terminal.c_lflag & ICANON) != 0)
        return true;
    if (terminal.c_cc[VMIN] == 0)
        pollUntilReady(STDIN_FILENO, POLLIN);
    return false;
}

static bool waitForInput()
{
    return waitUntilReady(STDIN_FILENO, POLLIN);
}

// Writes all LENGTH bytes, waiting for room as a blocking output would; false,
// with errno set, on any other failure. stdio cannot do this: after a failed
// write it drops what its buffer held.
static bool writeOutput(const char* bytes, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = write(STDOUT_FILENO, bytes, length);
        if (written >= 0) {
            bytes += written;
            length -= static_cast<std::size_t>(written);
        } else if (!waitUntilReady(STDOUT_FILENO, POLLOUT)) {
            return false;
        }
    }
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

// The report, gathered in memory so that it leaves in one write where the
// output has room. It holds the longest report that the settings allow: the
// banner's texts are literals, and a rate or a roll has at most three digits.
static char report[sizeof("Ostrafel  ()\n") + sizeof(OSTRAFEL_VERSION) + sizeof(OSTRAFEL_SITE_HOST)
    + sizeof("ChaosSuccessRate = 100\n")
    + (static_cast<std::size_t>(MixTrialCount) * sizeof("Random = 100  - Mix Success!!!\n"))];
static std::size_t reportLength = 0;

// Copies LENGTH bytes from FROM to OUT, if they fit before END; returns where
// they end, or END when they do not fit. memmove, as memcpy would be the one
// call of a later C library version, which the loader checks at every start.
static char* copyText(char* out, char* end, const char* from, std::size_t length)
{
    if (static_cast<std::size_t>(end - out) < length)
        return end;
    std::memmove(out, from, length);
    return out + length;
}

// Appends FORMAT, filled in as printf does, to the report; false, with errno
// set, when it could not be formatted or would fill the report. It takes its
// values as printf does, so that the compiler checks each format against
// them. The report's own conversions, %d and %s, are made here, between the
// format's literal runs, as vsnprintf sets up a stream at every call, which
// costs more than the rest of the run; it is left the format from any other
// conversion on.
[[gnu::format(printf, 1, 2)]] static bool append(const char* format, ...) // NOLINT(cert-dcl50-cpp)
{
    std::va_list values;
    va_start(values, format);
    char* out = report + reportLength;
    char* const end = report + sizeof report;
    int length = 0;
    for (;;) {
        const char* conversion = std::strchr(format, '%');
        if (conversion == nullptr) {
            out = copyText(out, end, format, std::strlen(format));
            break;
        }
        out = copyText(out, end, format, static_cast<std::size_t>(conversion - format));
        if (conversion[1] == 'd') {
            out = std::to_chars(out, end, va_arg(values, int)).ptr;
        } else if (conversion[1] == 's') {
            const char* text = va_arg(values, const char*);
            out = copyText(out, end, text, std::strlen(text));
        } else {
            length = std::vsnprintf(out, static_cast<std::size_t>(end - out), conversion, values);
            out = length >= 0 && length < end - out ? out + length : end;
            break;
        }
        format = conversion + 2;
    }
    va_end(values);
    if (length < 0)
        return false;
    if (out == end) {
        errno = ENOBUFS;
        return false;
    }
    reportLength = static_cast<std::size_t>(out - report);
    return true;
}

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

    bool gathered = append("Ostrafel %s (%s)\n", OSTRAFEL_VERSION, OSTRAFEL_SITE_HOST)
        && append("ChaosSuccessRate = %d\n", ChaosSuccessRate);
    for (int trial = 0; gathered && trial < MixTrialCount; ++trial) {
        const int roll = std::rand() % RollRange;
        if (roll < ChaosSuccessRate)
            gathered = append("Random = %d  - Mix Success!!!\n", roll);
        else
            gathered = append("Random = %d  - Mix Fail\n", roll);
    }

    // The whole report is out before the wait, as the reader waits for it
    // before pressing Enter; a report that could not be written must not
    // pass for a finished one.
    int status = EXIT_SUCCESS;
    if (!gathered || !writeOutput(report, reportLength)) {
        std::perror("ostrafel: write error");
        status = EXIT_FAILURE;
    }

    // The run takes one character and leaves what follows to the next reader
    // of the same input, so input is read a byte at a time. At a terminal
    // that forms lines, the rest of the typed line is the answer too: none
    // of it may reach the shell as a command.
    readInputAsBytes();
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    const bool formsLines = awaitInput();
    int character = readCharacter();
    if (formsLines)
        while (character != '\n' && character != EOF)
            character = readCharacter();
    return status;
}
