// Installs this build's tree as a user does, with cmake --install.
#pragma once

#include "child_process.h"

#include <string>
#include <vector>

// Installs the program's component of the build tree, from FOLDER
// (which a relative prefix is taken from), under DESTDIR ROOT unless it is
// empty, with PREFIX_OPTION (none: the tree's own prefix), and under UMASK
// unless it is empty.
Result installTree(const std::string& folder, const std::string& root, const std::vector<std::string>& prefixOption,
    const std::string& umask = "");
