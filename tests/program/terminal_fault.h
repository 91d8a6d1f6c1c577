// Whether a terminal's settings can be got here, as on any hardware.
#pragma once

#include <string>

// Why the settings of a terminal cannot be got here, by the suite or by a
// program of the tested architecture (the call probe, started as the program
// is), as they can on any hardware; empty when they can. An emulator that
// lacks the call that its C library makes for it fails it (HACKING.md).
const std::string& terminalSettingsFault();
