#include "proc_watch.h"

#include "deadline.h"

#include <sys/syscall.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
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

// What LINE of /proc/PID/syscall shows a process blocked in: reading its
// standard input, polling one descriptor (as the program does only while a
// standard stream left non-blocking is not ready), or anything else. The
// numbers are the build machine's (an emulator makes the machine's calls),
// and on 64-bit x86 also those of 32-bit x86, whose programs run there as
// they are.
enum class Blocked { ReadingInput, PollingOne, Other };

Blocked blockedIn(const std::string& line)
{
    std::istringstream fields(line);
    long number = -1;
    std::string first;
    std::string second;
    fields >> number >> first >> second;
    struct Call {
        long number;
        bool isRead; // else a poll
    };
    static const Call calls[] = {
        { SYS_read, true },
#ifdef SYS_poll
        { SYS_poll, false },
#endif
        { SYS_ppoll, false },
#ifdef __x86_64__
        { 3, true }, { 168, false }, { 309, false }, { 414, false }, // i386 read, poll, ppoll, ppoll_time64
#endif
    };
    const Call* const call = std::find_if(
        std::begin(calls), std::end(calls), [number](const Call& known) { return known.number == number; });
    if (call == std::end(calls))
        return Blocked::Other;
    if (call->isRead)
        return first == "0x0" ? Blocked::ReadingInput : Blocked::Other;
    return second == "0x1" ? Blocked::PollingOne : Blocked::Other;
}

// True once the child sits blocked in a call that IS_AWAITED accepts; false
// when it ended, or the deadline passed, first.
template <typename Predicate> bool waitUntilBlocked(pid_t child, Predicate isAwaited)
{
    const std::string proc = "/proc/" + std::to_string(child);
    const auto giveUp = std::chrono::steady_clock::now() + Deadline;
    while (std::chrono::steady_clock::now() < giveUp) {
        std::ifstream statFile(proc + "/stat");
        std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
        const auto afterName = stat.rfind(')');
        if (afterName == std::string::npos || stat.compare(afterName, 3, ") Z") == 0)
            return false; // ended, or gone
        std::ifstream callFile(proc + "/syscall");
        std::string call;
        std::getline(callFile, call);
        if (isAwaited(blockedIn(call)))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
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
