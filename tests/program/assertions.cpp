/*
 * Puts a wait status into words and judges it, so that a failed check's message tells an exit from
 * a death by signal.
 */
#include "assertions.h"

#include <sys/wait.h>

#include <cstring>
#include <sstream>

std::string describeStatus(int status)
{
    std::ostringstream text;
    if (WIFEXITED(status))
        text << "exit status " << WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        text << "killed by signal " << WTERMSIG(status) << " (" << strsignal(WTERMSIG(status)) << ")";
    else
        text << "wait status " << status;
    return text.str();
}

testing::AssertionResult exitedWith(int status, int code)
{
    // WEXITSTATUS means something only after WIFEXITED: a child killed by a signal fails here
    // whatever CODE is.
    if (WIFEXITED(status) && WEXITSTATUS(status) == code)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << describeStatus(status) << ", not exit status " << code;
}

testing::AssertionResult endedCleanly(const Result& result)
{
    testing::AssertionResult exited = exitedWith(result.status, 0);
    // A bad status is reported alone, even when the run also wrote on standard error.
    if (!exited)
        return exited;
    if (!result.error.empty())
        return testing::AssertionFailure() << "it wrote on standard error: " << result.error;
    return testing::AssertionSuccess();
}
