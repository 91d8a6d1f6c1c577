/*
 * Reads a whole file in binary; one that does not open fails the test without stopping it and
 * yields an empty string.
 */
#include "read_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    return { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
}
