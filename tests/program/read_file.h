// Reads a file that a test checks.
#pragma once

#include <string>

// The bytes of the file at PATH; the test fails, naming it, when it cannot
// be read.
std::string readFile(const std::string& path);
