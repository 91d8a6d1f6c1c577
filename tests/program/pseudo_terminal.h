// Whether a pseudo-terminal can be had here.
#pragma once

#include <string>

// Why no pseudo-terminal can be had here, as in a build root where no devpts
// is mounted on /dev/pts, and how to have one; empty when one can.
std::string pseudoTerminalMissing();
