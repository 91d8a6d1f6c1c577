/*
 * Collects a child's output through one helper, which waits with poll and then reads at most one
 * chunk, so that a silent child cannot hold a test past its deadline. Both readers fix the end
 * time once and loop on the helper, so all their waits share that one limit.
 */
#include "read_output.h"

#include "child_process.h"
#include "deadline.h"

#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <sstream>

namespace {

// Appends what FD has to TEXT, waiting for it up to GIVEUP; false at end of
// file or once the deadline has passed.
bool readSome(int fd, std::string& text, std::chrono::steady_clock::time_point giveUp)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
    if (left.count() <= 0)
        return false;
    pollfd ready { fd, POLLIN, 0 };
    const int polled = poll(&ready, 1, static_cast<int>(left.count()));
    // A signal cut the wait short: true makes the caller try again, with the time left counted
    // anew.
    if (polled < 0 && errno == EINTR)
        return true;
    if (polled <= 0)
        return false;
    char buffer[4096];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR)
        return true;
    if (got <= 0)
        return false;
    text.append(buffer, static_cast<std::size_t>(got));
    return true;
}

} // namespace

std::string readToEnd(int fd, std::chrono::seconds deadline)
{
    const auto giveUp = std::chrono::steady_clock::now() + deadline;
    std::string text;
    while (readSome(fd, text, giveUp)) { }
    // readSome returns false for end of file and for a timeout alike; the clock tells them apart
    // here.
    EXPECT_LT(std::chrono::steady_clock::now(), giveUp) << "the program's output did not end";
    closeFd(fd);
    return text;
}

bool readLines(int fd, std::string& text, int lines)
{
    const auto giveUp = std::chrono::steady_clock::now() + Deadline;
    const auto count = [&text] { return std::count(text.begin(), text.end(), '\n'); };
    // Lines already in the text count, and a chunk may bring more than were asked for.
    while (count() < lines)
        if (!readSome(fd, text, giveUp))
            return false;
    return true;
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}
