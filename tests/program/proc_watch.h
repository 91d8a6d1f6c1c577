// Sees through Linux's /proc what a child is blocked in.
#pragma once

#include <sys/types.h>

// True once the child sits blocked reading its standard input, or waiting for
// it to be ready; false when it ended, or the deadline passed, first. As the
// kernel does not show which descriptor a poll waits for, the output it is
// given must have room.
bool waitUntilReadingInput(pid_t child);

// True once the child sits waiting for one descriptor to be ready, as it
// does for an output with no room when its input never blocks (/dev/null);
// false when it ended, or the deadline passed, first.
bool waitUntilPolling(pid_t child);

// True where the kernel shows which system call a process is blocked in.
bool canSeeBlockedCalls();
