// Whether a terminal can be had here, with its settings, as on any hardware.
#pragma once

#include <string>

// Why no terminal can be had here with its settings, by the suite and by a
// program of the tested architecture (the call probe, started as the program
// is), as they can on any hardware; empty when they can. A machine with no
// pseudo-terminals (no devpts mounted, as in some build roots) has none, and
// an emulator that lacks the call that its C library makes for them fails to
// get their settings (HACKING.md).
const std::string& terminalFault();
