// How long the tests wait for a child to print, block or end.
#pragma once

#include <chrono>

// Generous, for loaded machines: a deadline only stops a program that hangs.
constexpr auto Deadline = std::chrono::seconds(60);
