// How long the tests wait for a child to print, block or end.
#pragma once

#include "this_build.h"

#include <chrono>

// Generous, for loaded machines: a deadline only stops a program that hangs.
// Each is the hardware's, times the build's time factor.
constexpr std::chrono::seconds Deadline(60 * thisBuild::timeFactor);
// A build tool's configure or build of a whole tree takes minutes on a
// loaded machine of two cores.
constexpr std::chrono::seconds BuildDeadline(600 * thisBuild::timeFactor);
