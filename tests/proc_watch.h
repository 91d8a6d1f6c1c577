// Sees through Linux's /proc what a child is blocked in.
#pragma once

#include <sys/types.h>

// True once the child sits blocked reading its standard input, or waiting for
// it to be ready; false when it ended, or the deadline passed, first.
bool waitUntilReadingInput(pid_t child);

// True where the kernel shows which system call a process is blocked in.
bool canSeeBlockedCalls();
