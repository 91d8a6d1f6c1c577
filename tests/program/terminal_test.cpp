// A person at a terminal: the report is on screen before the program waits,
// and Enter ends the run.

#include "assertions.h"
#include "child_process.h"
#include "expected_report.h"
#include "proc_watch.h"
#include "read_output.h"
#include "terminal_fault.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>
#include <thread>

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
        if (!terminalFault().empty())
            GTEST_SKIP() << terminalFault();
        ASSERT_EQ(openpty(&keyboard, &device, nullptr, nullptr, nullptr), 0) << std::strerror(errno);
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
    ASSERT_TRUE(readLines(keyboard, screen, reportLines(builtSettings()))) << "shown so far:\n" << screen;
    EXPECT_TRUE(waitUntilReadingInput(child)) << "the program should be waiting for Enter";
    EXPECT_EQ(screen, asShownOnTerminal(expectedReport(builtSettings(), SomeSecond)));

    type("abc\r");
    const std::string afterEnter = readToEnd(keyboard);
    EXPECT_TRUE(exitedWith(waitForExit(child), 0));
    EXPECT_EQ(afterEnter, "abc\r\n") << "only the echo of what was typed should follow the report";
}

// What the next reader of the terminal gets, once a run has ended with
// TYPED typed ahead; it expects TYPED_LINES more lines on screen than the
// report, from the echo.
std::string leftForTheNextReader(int keyboard, int device, const std::string& typed, int typedLines)
{
    if (write(keyboard, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size()))
        return "(could not type ahead)";
    Launch launch;
    launch.clock = SomeSecond;
    launch.input = launch.output = launch.error = device;
    const pid_t child = start(launch);

    std::string screen;
    EXPECT_TRUE(readLines(keyboard, screen, reportLines(builtSettings()) + typedLines)) << "shown so far:\n" << screen;
    EXPECT_TRUE(exitedWith(waitForExit(child), 0));

    pollfd next { device, POLLIN, 0 };
    if (poll(&next, 1, 0) != 1)
        return "(nothing)";
    std::string left(8192, '\0');
    const ssize_t got = read(device, left.data(), left.size());
    left.resize(static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    return left;
}

// At a terminal that forms lines, the line typed at the prompt is the answer,
// all of it, so that none of it reaches the shell as a command; a line typed
// after it stays for the next reader. A line longer than a C library's usual
// buffer for a terminal is taken whole too.
TEST_F(Terminal, TakesTheTypedLineWholeAndLeavesTheNext)
{
    for (const std::string& answer : { std::string("abc"), std::string(4000, 'x') })
        EXPECT_EQ(leftForTheNextReader(keyboard, device, answer + "\rrest\r", 2), "rest\n")
            << "after a line of " << answer.size();
}

// A terminal that does not form lines, as one that another program left raw,
// hands over each byte as it is typed: the run takes one, and no more.
TEST_F(Terminal, WithoutLinesTakesOneByte)
{
    termios settings {};
    ASSERT_EQ(tcgetattr(device, &settings), 0);
    settings.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    ASSERT_EQ(tcsetattr(device, TCSANOW, &settings), 0);
    EXPECT_EQ(leftForTheNextReader(keyboard, device, "abc", 0), "bc");
}

// A terminal that does not form lines, with MIN and TIME as another program
// may leave them.
struct RawMode {
    // Names the case in test names and failure messages.
    friend void PrintTo(const RawMode& m, std::ostream* os) { *os << m.name; }

    const char* name = nullptr;
    cc_t min = 0;
    cc_t time = 0; // tenths of a second
};

class WithoutLines : public Terminal, public testing::WithParamInterface<RawMode> { };

// A terminal's settings, as text that a failure shows.
std::string describeSettings(const termios& settings)
{
    std::ostringstream text;
    text << std::hex << "iflag " << settings.c_iflag << ", oflag " << settings.c_oflag << ", cflag " << settings.c_cflag
         << ", lflag " << settings.c_lflag << ", cc";
    for (const cc_t c : settings.c_cc)
        text << ' ' << static_cast<unsigned>(c);
    text << std::dec << ", speeds " << cfgetispeed(&settings) << ' ' << cfgetospeed(&settings);
    return text.str();
}

// Whatever MIN and TIME say, even where a read would return at once with
// nothing (MIN 0), the run waits until a key is typed, takes one byte, and
// leaves the terminal's settings as they were.
TEST_P(WithoutLines, WaitsForAKeyAndTakesOneByte)
{
    termios settings {};
    ASSERT_EQ(tcgetattr(device, &settings), 0);
    settings.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    settings.c_cc[VMIN] = GetParam().min;
    settings.c_cc[VTIME] = GetParam().time;
    ASSERT_EQ(tcsetattr(device, TCSANOW, &settings), 0);
    termios before {};
    ASSERT_EQ(tcgetattr(device, &before), 0);

    Launch launch;
    launch.clock = SomeSecond;
    launch.input = launch.output = launch.error = device;
    const pid_t child = start(launch);
    std::string screen;
    ASSERT_TRUE(readLines(keyboard, screen, reportLines(builtSettings()))) << "shown so far:\n" << screen;
    EXPECT_TRUE(waitUntilReadingInput(child)) << "the program should be waiting for a key";
    // A read with TIME set would have ended by now, with nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(100) * GetParam().time + std::chrono::milliseconds(200));
    EXPECT_TRUE(waitUntilReadingInput(child)) << "the program should still be waiting for a key";

    type("ab");
    EXPECT_TRUE(exitedWith(waitForExit(child), 0));
    termios after {};
    ASSERT_EQ(tcgetattr(device, &after), 0);
    EXPECT_EQ(describeSettings(after), describeSettings(before));

    // What is left, read at once: a poll would wait for MIN bytes.
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    ASSERT_EQ(tcsetattr(device, TCSANOW, &settings), 0);
    std::string left(8, '\0');
    left.resize(static_cast<std::size_t>(std::max<ssize_t>(read(device, left.data(), left.size()), 0)));
    EXPECT_EQ(left, "b") << "the byte after the first should be left for the next reader";
}

INSTANTIATE_TEST_SUITE_P(Modes, WithoutLines,
    testing::Values(RawMode { "MinZero", 0, 0 }, RawMode { "MinZeroWithTime", 0, 2 },
        // A read of one byte ends with the first, before MIN bytes have come.
        RawMode { "MinAboveOne", 3, 0 }),
    [](const auto& row) { return std::string(row.param.name); });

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
    ASSERT_TRUE(readLines(output.read, report, reportLines(builtSettings()))) << "arrived so far:\n" << report;
    EXPECT_EQ(report, expectedReport(builtSettings(), SomeSecond));
    EXPECT_TRUE(waitUntilReadingInput(child)) << "the program should be waiting for Enter";

    type("\r");
    EXPECT_EQ(readToEnd(output.read), "");
    EXPECT_EQ(readToEnd(error.read), "");
    EXPECT_TRUE(exitedWith(waitForExit(child), 0));
}

} // namespace
