// Reads what a child writes, up to the tests' deadline.
#pragma once

#include "deadline.h"

#include <chrono>
#include <string>

// Reads FD until end of file (or EIO, as a terminal gives once its last
// user has gone) and closes it.
std::string readToEnd(int fd, std::chrono::seconds deadline = Deadline);

// Reads FD until TEXT holds LINES line feeds; false when the stream ended
// or the deadline passed first.
bool readLines(int fd, std::string& text, int lines);
