// A person at a terminal: the report is on screen before the program waits,
// and Enter ends the run.

#include "child.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

namespace {

// Output to a terminal has each line feed turned into CR LF on the way.
std::string asShownOnTerminal(const std::string& text)
{
    std::string shown;
    for (const char c : text) {
        if (c == '\n')
            shown += '\r';
        shown += c;
    }
    return shown;
}

class Terminal : public testing::Test {
protected:
    void SetUp() override
    {
        if (!canSeeBlockedCalls())
            GTEST_SKIP() << "this kernel does not show what a process is blocked in";
        ASSERT_EQ(openpty(&keyboard, &device, nullptr, nullptr, nullptr), 0);
        fcntl(keyboard, F_SETFD, FD_CLOEXEC);
        fcntl(device, F_SETFD, FD_CLOEXEC);
    }
    void TearDown() override
    {
        closeFd(keyboard);
        closeFd(device);
    }
    void type(const std::string& keys) const
    {
        ASSERT_EQ(write(keyboard, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    int keyboard = -1; // the terminal's own end: what is typed, and what it shows
    int device = -1; // the program's end
};

TEST_F(Terminal, ShowsTheWholeReportWhileWaitingThenEnterEndsTheRun)
{
    Launch launch;
    launch.clock = SomeSecond;
    launch.input = launch.output = launch.error = device;
    const pid_t child = start(launch);
    closeFd(device);

    std::string screen;
    ASSERT_TRUE(readLines(keyboard, screen, 2 + builtSettings().trialCount)) << "shown so far:\n" << screen;
    EXPECT_TRUE(waitUntilReadingInput(child)) << "the program should be waiting for Enter";
    EXPECT_EQ(screen, asShownOnTerminal(expectedReport(builtSettings(), SomeSecond)));

    type("abc\r");
    const std::string afterEnter = readToEnd(keyboard);
    const int status = waitForExit(child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describeStatus(status);
    EXPECT_EQ(afterEnter, "abc\r\n") << "only the echo of what was typed should follow the report";
}

// The line typed at the prompt is the answer, all of it, so that none of it
// reaches the shell as a command; a line typed after it stays for the next
// reader of the terminal. A line longer than a C library's usual buffer for a
// terminal is taken whole too.
TEST_F(Terminal, TakesTheTypedLineWholeAndLeavesTheNext)
{
    for (const std::string& answer : { std::string("abc"), std::string(3000, 'x') }) {
        type(answer + "\rrest\r");
        Launch launch;
        launch.clock = SomeSecond;
        launch.input = launch.output = launch.error = device;
        const pid_t child = start(launch);

        std::string screen;
        EXPECT_TRUE(readLines(keyboard, screen, 2 + 2 + builtSettings().trialCount)) << "shown so far:\n" << screen;
        const int status = waitForExit(child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describeStatus(status);

        pollfd next { device, POLLIN, 0 };
        ASSERT_EQ(poll(&next, 1, 0), 1) << "nothing is left for the next reader";
        char line[64];
        const ssize_t got = read(device, line, sizeof line);
        EXPECT_EQ(std::string(line, static_cast<std::size_t>(std::max<ssize_t>(got, 0))), "rest\n")
            << "after a line of " << answer.size();
    }
}

TEST_F(Terminal, ReportReachesAPipeBeforeAnythingIsTyped)
{
    Pipe output = makePipe();
    Pipe error = makePipe();
    Launch launch;
    launch.clock = SomeSecond;
    launch.input = device;
    launch.output = output.write;
    launch.error = error.write;
    const pid_t child = start(launch);
    closeFd(output.write);
    closeFd(error.write);

    std::string report;
    ASSERT_TRUE(readLines(output.read, report, 2 + builtSettings().trialCount)) << "arrived so far:\n" << report;
    EXPECT_EQ(report, expectedReport(builtSettings(), SomeSecond));
    EXPECT_TRUE(waitUntilReadingInput(child)) << "the program should be waiting for Enter";

    type("\r");
    EXPECT_EQ(readToEnd(output.read), "");
    EXPECT_EQ(readToEnd(error.read), "");
    const int status = waitForExit(child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describeStatus(status);
}

} // namespace
