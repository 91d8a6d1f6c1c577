// Blocks reading its standard input ("read") or polling it ("poll"), with the
// C library's calls that the program uses, so that the suite learns what the
// kernel shows for a program blocked in each (proc_watch.cpp).

#include "blocking_probe.h"

#include <poll.h>
#include <unistd.h>

#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    if (std::strcmp(argv[1], "poll") == 0) {
        // Entries with a negative descriptor are ignored: the poll waits for
        // standard input alone.
        pollfd streams[ProbeMark];
        for (pollfd& stream : streams)
            stream = { -1, 0, 0 };
        streams[0] = { STDIN_FILENO, POLLIN, 0 };
        return poll(streams, ProbeMark, -1) < 0 ? 1 : 0;
    }
    char buffer[ProbeMark];
    return read(STDIN_FILENO, buffer, sizeof buffer) < 0 ? 1 : 0;
}
