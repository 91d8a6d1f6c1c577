// Makes one call of the C library that the program makes, on its standard
// input, as the program would, so that the suite learns how that call
// behaves where the program runs:
//   read       blocks reading it, and poll blocks polling it, for the /proc
//   poll       watch to learn what the kernel shows for each (proc_watch.cpp)
//   tcgetattr  gets its terminal settings, or says on standard error why not

#include "call_probe.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    if (std::strcmp(argv[1], "tcgetattr") == 0) {
        termios settings {};
        if (tcgetattr(STDIN_FILENO, &settings) == 0)
            return 0;
        std::fprintf(stderr, "%s\n", std::strerror(errno));
        return 1;
    }
    if (std::strcmp(argv[1], "poll") == 0) {
        // Entries with a negative descriptor are ignored: the poll waits for
        // standard input alone.
        pollfd streams[ProbeMark];
        std::fill(std::begin(streams), std::end(streams), pollfd { -1, 0, 0 });
        streams[0] = { STDIN_FILENO, POLLIN, 0 };
        return poll(streams, ProbeMark, -1) < 0 ? 1 : 0;
    }
    char buffer[ProbeMark];
    return read(STDIN_FILENO, buffer, sizeof buffer) < 0 ? 1 : 0;
}
