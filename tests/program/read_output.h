// Reads what a child writes, up to the tests' deadline.
#pragma once

#include "deadline.h"

#include <chrono>
#include <string>
#include <vector>

// Reads FD until end of file (or EIO, as a terminal gives once its last
// user has gone) and closes it.
std::string readToEnd(int fd, std::chrono::seconds deadline = Deadline);

// Reads FD until TEXT holds LINES line feeds; false when the stream ended
// or the deadline passed first.
bool readLines(int fd, std::string& text, int lines);

// The lines of TEXT, without their line feeds.
std::vector<std::string> linesOf(const std::string& text);
