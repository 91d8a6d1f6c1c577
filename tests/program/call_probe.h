// What the call probe passes to a call it blocks in, so that the /proc
// watch tells that call from any other the probe makes on the way.
#pragma once

// The byte count of its read, and the descriptor count of its poll.
constexpr int ProbeMark = 27;
