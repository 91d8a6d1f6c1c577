#include "proc_watch.h"

#include "call_probe.h"
#include "child_process.h"
#include "deadline.h"

#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

bool canSeeBlockedCalls()
{
    std::ifstream calls("/proc/self/syscall");
    std::string first;
    return static_cast<bool>(calls >> first);
}

namespace {

// A line of /proc/PID/syscall: the call's number, and its first arguments.
struct Call {
    long number = -1;
    std::string first;
    std::string second;
    std::string third;
};

Call parseCall(const std::string& line)
{
    Call call;
    std::istringstream fields(line);
    fields >> call.number >> call.first >> call.second >> call.third;
    return call;
}

// Reads /proc/PID/syscall until ACCEPTS takes its line; false when the
// process ended, or the deadline passed, first.
template <typename Predicate> bool waitForCall(pid_t process, Predicate accepts)
{
    const std::string proc = "/proc/" + std::to_string(process);
    const auto giveUp = std::chrono::steady_clock::now() + Deadline;
    while (std::chrono::steady_clock::now() < giveUp) {
        std::ifstream statFile(proc + "/stat");
        std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
        const auto afterName = stat.rfind(')');
        if (afterName == std::string::npos || stat.compare(afterName, 3, ") Z") == 0)
            return false; // ended, or gone
        std::ifstream callFile(proc + "/syscall");
        std::string line;
        std::getline(callFile, line);
        if (accepts(parseCall(line)))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// The numbers that the kernel shows for a program of the target blocked in a
// read and in a poll. They are those of the machine's kernel, not of the
// program's architecture, wherever an emulator makes the program's calls; so
// they are learnt from the call probe, started as the program is.
struct Numbers {
    long read = -1;
    long poll = -1;
};

std::optional<long> numberShownFor(const char* blockedIn)
{
    const std::string mark = [] {
        std::ostringstream hex;
        hex << "0x" << std::hex << ProbeMark;
        return hex.str();
    }();
    const bool isRead = std::string(blockedIn) == "read";
    Pipe input = makePipe();
    Launch launch;
    launch.program = target().callProbe;
    launch.arguments = { blockedIn };
    launch.input = input.read;
    const pid_t probe = start(launch);
    closeFd(input.read);
    std::optional<long> number;
    waitForCall(probe, [&](const Call& call) {
        if (isRead ? call.first == "0x0" && call.third == mark : call.second == mark)
            number = call.number;
        return number.has_value();
    });
    kill(probe, SIGKILL);
    waitpid(probe, nullptr, 0);
    closeFd(input.write);
    return number;
}

const std::optional<Numbers>& shownNumbers()
{
    static const std::optional<Numbers> numbers = []() -> std::optional<Numbers> {
        const std::optional<long> read = numberShownFor("read");
        const std::optional<long> poll = numberShownFor("poll");
        if (!read || !poll) {
            ADD_FAILURE() << "the kernel never showed " << target().callProbe << " blocked in its "
                          << (read ? "poll" : "read") << " (/proc/PID/syscall)";
            return std::nullopt;
        }
        return Numbers { *read, *poll };
    }();
    return numbers;
}

// What a process is blocked in: reading its standard input, polling one
// descriptor (as the program does only while a standard stream left
// non-blocking is not ready), or anything else.
enum class Blocked { ReadingInput, PollingOne, Other };

Blocked blockedIn(const Call& call, const Numbers& numbers)
{
    if (call.number == numbers.read && call.first == "0x0")
        return Blocked::ReadingInput;
    if (call.number == numbers.poll && call.second == "0x1")
        return Blocked::PollingOne;
    return Blocked::Other;
}

// True once the child sits blocked in a call that IS_AWAITED accepts; false
// when it ended, or the deadline passed, first.
template <typename Predicate> bool waitUntilBlocked(pid_t child, Predicate isAwaited)
{
    const std::optional<Numbers>& numbers = shownNumbers();
    return numbers && waitForCall(child, [&](const Call& call) { return isAwaited(blockedIn(call, *numbers)); });
}

} // namespace

bool waitUntilReadingInput(pid_t child)
{
    return waitUntilBlocked(child, [](Blocked call) { return call != Blocked::Other; });
}

bool waitUntilPolling(pid_t child)
{
    return waitUntilBlocked(child, [](Blocked call) { return call == Blocked::PollingOne; });
}
