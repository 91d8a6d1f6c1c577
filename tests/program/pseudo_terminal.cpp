/*
 * Opens a pseudo-terminal as a probe and closes it at once; a failed open becomes the message,
 * with its errno text.
 */
#include "pseudo_terminal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

std::string pseudoTerminalMissing()
{
    // O_NOCTTY keeps the probe from becoming the controlling terminal.
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal >= 0) {
        close(terminal);
        return "";
    }
    return std::string("no pseudo-terminal can be had here (posix_openpt: ") + std::strerror(errno)
        + "): mount devpts on /dev/pts (mount -t devpts devpts /dev/pts) to have one";
}
