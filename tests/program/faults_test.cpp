// Standard input and output that are not what a console gives: at end of
// file, closed, full, non-blocking, or a pipe nobody reads.

#include "assertions.h"
#include "child_process.h"
#include "expected_report.h"
#include "proc_watch.h"
#include "read_output.h"
#include "terminal_fault.h"
#include "this_build.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>

namespace {

struct InputCase {
    // Names the case in test names and failure messages.
    friend void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

    const char* name = nullptr;
    // Opens what the program reads; -1 leaves its standard input closed.
    std::function<int()> open;
};

class Input : public testing::TestWithParam<InputCase> { };

// However the closing read ends, the report is whole and the run succeeds.
TEST_P(Input, EndsAtOnceWithTheWholeReport)
{
    Launch launch;
    launch.clock = SomeSecond;
    launch.input = GetParam().open();
    const Result result = run(launch);
    closeFd(launch.input);
    EXPECT_TRUE(endedCleanly(result));
    EXPECT_EQ(result.output, expectedReport(builtSettings(), SomeSecond));
}

INSTANTIATE_TEST_SUITE_P(Kinds, Input,
    testing::Values(InputCase { "DevNull", [] { return open("/dev/null", O_RDONLY | O_CLOEXEC); } },
        InputCase { "EmptyPipe",
            [] {
                Pipe pipe = makePipe();
                closeFd(pipe.write);
                return pipe.read;
            } },
        InputCase { "Closed", [] { return -1; } },
        // Reading a directory fails with EISDIR.
        InputCase { "ReadError", [] { return open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC); } }),
    [](const auto& row) { return std::string(row.param.name); });

// What the program's input holds: the answer it is to take, a line feed, and
// a line meant for whoever reads next.
const std::string TypedAhead = "abc\nrest\n";

// Each case opens an input from which TypedAhead can be read, and then the
// end of input.
class Leftover : public testing::TestWithParam<InputCase> { };

// The run takes its one character and no more: the next reader of the same
// input gets the rest, whatever kind of input it is.
TEST_P(Leftover, StaysForTheNextReader)
{
    const int input = GetParam().open();
    ASSERT_GE(input, 0) << std::strerror(errno);
    Launch launch;
    launch.clock = SomeSecond;
    launch.input = input;
    const Result result = run(launch);
    EXPECT_TRUE(exitedWith(result.status, 0));
    EXPECT_EQ(result.output, expectedReport(builtSettings(), SomeSecond));
    EXPECT_EQ(readToEnd(input), "bc\nrest\n");
}

int holdingTypedAhead(int readEnd, int writeEnd)
{
    const bool written
        = write(writeEnd, TypedAhead.data(), TypedAhead.size()) == static_cast<ssize_t>(TypedAhead.size());
    close(writeEnd);
    if (!written) {
        close(readEnd);
        return -1;
    }
    return readEnd;
}

INSTANTIATE_TEST_SUITE_P(Kinds, Leftover,
    testing::Values(InputCase { "Pipe",
                        [] {
                            const Pipe pipe = makePipe();
                            return holdingTypedAhead(pipe.read, pipe.write);
                        } },
        InputCase { "Socket",
            [] {
                int ends[2];
                if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
                    return -1;
                return holdingTypedAhead(ends[0], ends[1]);
            } },
        InputCase { "RegularFile",
            [] {
                const std::string path
                    = std::string(thisBuild::scratchDir) + "/typed-ahead-" + std::to_string(getpid());
                int writer = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
                int reader = open(path.c_str(), O_RDONLY | O_CLOEXEC);
                std::remove(path.c_str());
                if (writer < 0 || reader < 0) {
                    closeFd(writer);
                    closeFd(reader);
                    return -1;
                }
                return holdingTypedAhead(reader, writer);
            } }),
    [](const auto& row) { return std::string(row.param.name); });

// Input left non-blocking by another program gives no character yet: the run
// still waits for one, and leaves the descriptor's shared flags alone.
TEST(Input, NonBlockingStillWaitsForACharacter)
{
    if (!canSeeBlockedCalls())
        GTEST_SKIP() << "this kernel does not show what a process is blocked in";
    Pipe input = makePipe();
    const int flags = fcntl(input.read, F_GETFL);
    ASSERT_EQ(fcntl(input.read, F_SETFL, flags | O_NONBLOCK), 0);
    Pipe output = makePipe();
    Launch launch;
    launch.clock = SomeSecond;
    launch.input = input.read;
    launch.output = output.write;
    const pid_t child = start(launch);
    closeFd(output.write);

    std::string report;
    EXPECT_TRUE(readLines(output.read, report, reportLines(builtSettings()))) << report;
    EXPECT_TRUE(waitUntilReadingInput(child)) << "the program should be waiting for a character";
    ASSERT_EQ(write(input.write, "x", 1), 1);
    EXPECT_EQ(readToEnd(output.read), "");
    const int status = waitForExit(child);
    EXPECT_TRUE(exitedWith(status, 0));
    EXPECT_EQ(report, expectedReport(builtSettings(), SomeSecond));
    EXPECT_EQ(fcntl(input.read, F_GETFL), flags | O_NONBLOCK);
    closeFd(input.read);
    closeFd(input.write);
}

TEST(Output, RedirectedToAFileHoldsTheWholeReport)
{
    const std::string path = std::string(thisBuild::scratchDir) + "/report-" + std::to_string(getpid()) + ".txt";
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // cppcheck-suppress resourceLeak ; the assertion returns only when open failed
    ASSERT_GE(file, 0) << std::strerror(errno);
    Launch launch;
    launch.clock = SomeSecond;
    launch.output = file;
    const Result result = run(launch);
    closeFd(file);
    EXPECT_TRUE(endedCleanly(result));

    std::ifstream saved(path);
    const std::string content((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, expectedReport(builtSettings(), SomeSecond));
    std::remove(path.c_str());
}

struct OutputFault {
    // Names the case in test names and failure messages.
    friend void PrintTo(const OutputFault& c, std::ostream* os) { *os << c.name; }

    const char* name = nullptr;
    // Makes the program's standard output; -1 leaves it closed.
    std::function<int()> open;
    int expectedErrno = 0;
    bool ignoreSigpipe = false;
};

class FailedWrite : public testing::TestWithParam<OutputFault> { };

// A report that could not be written is said so on standard error, and the
// status tells the caller; the run still waits for its closing character.
TEST_P(FailedWrite, IsReportedAndFailsTheRun)
{
    const OutputFault& fault = GetParam();
    int output = fault.open();
    if (output == -2)
        GTEST_SKIP() << "this machine has no /dev/full";
    Pipe input = makePipe();
    Pipe error = makePipe();
    Launch launch;
    launch.clock = SomeSecond;
    launch.input = input.read;
    launch.output = output;
    launch.error = error.write;
    launch.ignoreSigpipe = fault.ignoreSigpipe;
    const pid_t child = start(launch);
    closeFd(output);
    closeFd(input.read);
    closeFd(error.write);

    std::string message;
    ASSERT_TRUE(readLines(error.read, message, 1)) << message;
    EXPECT_EQ(message, std::string("ostrafel: write error: ") + std::strerror(fault.expectedErrno) + "\n");
    EXPECT_TRUE(waitUntilReadingInput(child) || !canSeeBlockedCalls()) << "the program should still wait";
    closeFd(input.write);
    EXPECT_EQ(readToEnd(error.read), "");
    const int status = waitForExit(child);
    EXPECT_TRUE(exitedWith(status, 1));
}

int pipeNobodyReads()
{
    Pipe pipe = makePipe();
    closeFd(pipe.read);
    return pipe.write;
}

INSTANTIATE_TEST_SUITE_P(Kinds, FailedWrite,
    testing::Values(OutputFault { "DevFull",
                        [] {
                            const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
                            return full < 0 ? -2 : full;
                        },
                        ENOSPC, false },
        OutputFault { "Closed", [] { return -1; }, EBADF, false },
        OutputFault { "PipeNobodyReadsWithSigpipeIgnored", pipeNobodyReads, EPIPE, true }),
    [](const auto& row) { return std::string(row.param.name); });

// An output that another program left non-blocking, with no room yet for the
// program's report, as when its reader is late: the program writes to one
// end and the test reads from the other, after the FILLED bytes 'x' that
// it put there.
struct LateOutput {
    int program = -1;
    int reader = -1;
    std::size_t filled = 0;
};

struct LateReaderCase {
    // Names the case in test names and failure messages.
    friend void PrintTo(const LateReaderCase& c, std::ostream* os) { *os << c.name; }

    const char* name = nullptr;
    std::function<LateOutput()> open;
    // What the reader does before it reads, once it has come.
    std::function<void(const LateOutput&)> arrive;
    // Whether the output is a terminal, whose settings it changes.
    bool atTerminal = false;
};

class LateReader : public testing::TestWithParam<LateReaderCase> { };

// A reader that is only late is no failed write: the program waits for room,
// as it would on a blocking output, and the reader gets every byte.
TEST_P(LateReader, GetsTheWholeReport)
{
    if (!canSeeBlockedCalls())
        GTEST_SKIP() << "this kernel does not show what a process is blocked in";
    if (GetParam().atTerminal && !terminalFault().empty())
        GTEST_SKIP() << terminalFault();
    LateOutput output = GetParam().open();
    ASSERT_GE(output.program, 0) << std::strerror(errno);
    const int flags = fcntl(output.program, F_GETFL);
    ASSERT_NE(flags & O_NONBLOCK, 0);
    Pipe error = makePipe();
    Launch launch;
    launch.clock = SomeSecond;
    launch.output = output.program;
    launch.error = error.write;
    const pid_t child = start(launch);
    closeFd(error.write);

    // Input is /dev/null, so a poll can only be the wait for room.
    ASSERT_TRUE(waitUntilPolling(child)) << "the program should wait for room: " << readToEnd(error.read);
    GetParam().arrive(output);
    std::string read;
    EXPECT_TRUE(readLines(output.reader, read, reportLines(builtSettings())));
    EXPECT_EQ(read.find_first_not_of('x'), output.filled);
    EXPECT_EQ(read.substr(std::min(output.filled, read.size())), expectedReport(builtSettings(), SomeSecond));
    EXPECT_EQ(readToEnd(error.read), "");
    EXPECT_TRUE(exitedWith(waitForExit(child), 0));
    EXPECT_EQ(fcntl(output.program, F_GETFL), flags);
    closeFd(output.program);
    closeFd(output.reader);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LateReader,
    testing::Values(
        // Filled up by the test, and read only once the program waits.
        LateReaderCase { "FullPipe",
            [] {
                const Pipe pipe = makePipe();
                LateOutput output { pipe.write, pipe.read, 0 };
                fcntl(output.program, F_SETFL, fcntl(output.program, F_GETFL) | O_NONBLOCK);
                const std::string block(4096, 'x');
                ssize_t written = 0;
                while ((written = write(output.program, block.data(), block.size())) > 0)
                    output.filled += static_cast<std::size_t>(written);
                return output;
            },
            [](const LateOutput&) {} },
        // Stopped, as by Ctrl-S, and started again, as by Ctrl-Q, once the
        // program waits.
        LateReaderCase { "StoppedTerminal",
            [] {
                LateOutput output;
                if (openpty(&output.reader, &output.program, nullptr, nullptr, nullptr) != 0)
                    return LateOutput {};
                fcntl(output.reader, F_SETFD, FD_CLOEXEC);
                fcntl(output.program, F_SETFD, FD_CLOEXEC);
                fcntl(output.program, F_SETFL, fcntl(output.program, F_GETFL) | O_NONBLOCK);
                // Without output processing the reader gets the report's own
                // bytes, with no carriage return before each line feed.
                termios settings {};
                tcgetattr(output.program, &settings);
                settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
                tcsetattr(output.program, TCSANOW, &settings);
                tcflow(output.program, TCOOFF);
                return output;
            },
            [](const LateOutput& output) { tcflow(output.program, TCOON); }, true }),
    [](const auto& row) { return std::string(row.param.name); });

// Like other tools in a pipeline, the program ends quietly by SIGPIPE once
// its reader has gone.
TEST(Output, PipeNobodyReadsEndsTheRunBySigpipe)
{
    Launch launch;
    launch.clock = SomeSecond;
    launch.output = pipeNobodyReads();
    const Result result = run(launch);
    closeFd(launch.output);
    EXPECT_EQ(result.error, "");
    EXPECT_TRUE(WIFSIGNALED(result.status) && WTERMSIG(result.status) == SIGPIPE);
}

} // namespace
