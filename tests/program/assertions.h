// GoogleTest assertions on how a child ended.
#pragma once

#include "child_process.h"

#include <gtest/gtest.h>

#include <string>

std::string describeStatus(int status);

// Passes when STATUS, as waitpid gives it, is an exit with CODE.
testing::AssertionResult exitedWith(int status, int code);

// Passes when the run exited with status 0 and wrote nothing on standard error.
testing::AssertionResult endedCleanly(const Result& result);
