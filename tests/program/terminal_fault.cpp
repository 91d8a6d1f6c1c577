/*
 * Tries a pseudo-terminal once, first from the suite and then from the call probe, and keeps the
 * outcome for later callers.
 */
#include "terminal_fault.h"

#include "assertions.h"
#include "child_process.h"
#include "pseudo_terminal.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>

#include <cerrno>
#include <cstring>

namespace {

std::string tryTerminalSettings()
{
    std::string missing = pseudoTerminalMissing();
    if (!missing.empty())
        return missing;
    int keyboard = -1;
    int device = -1;
    if (openpty(&keyboard, &device, nullptr, nullptr, nullptr) != 0)
        return std::string("openpty: ") + std::strerror(errno);
    // Both ends close on exec, so a started program does not inherit these descriptors.
    fcntl(keyboard, F_SETFD, FD_CLOEXEC);
    fcntl(device, F_SETFD, FD_CLOEXEC);
    std::string failed;
    termios settings {};
    if (tcgetattr(device, &settings) != 0)
        failed = std::string("the suite's tcgetattr: ") + std::strerror(errno);
    // The probe runs only once the suite's own call has worked, so the message names the first of
    // the two to fail.
    if (failed.empty()) {
        Launch probe;
        probe.program = target().callProbe;
        probe.arguments = { "tcgetattr" };
        probe.input = device;
        const Result result = run(probe);
        if (!exitedWith(result.status, 0))
            failed = "the call probe's tcgetattr: " + describeStatus(result.status) + ": " + result.error;
    }
    closeFd(keyboard);
    closeFd(device);
    if (failed.empty())
        return failed;
    return "a terminal's settings cannot be got here, as they can on any hardware (" + failed
        + "): this machine's emulator lacks the call that the C library makes (HACKING.md)";
}

} // namespace

const std::string& terminalFault()
{
    // The first call runs the probe and fixes the answer, so target() must be filled in before it.
    static const std::string fault = tryTerminalSettings();
    return fault;
}
