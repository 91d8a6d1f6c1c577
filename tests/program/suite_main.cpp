/*
 * Fills the shared Target from the command line, then runs the tests. GoogleTest takes its own
 * flags out of argv first, so what remains must be the suite's; an unknown argument or a missing
 * required path ends the run with status 2 before a test starts.
 */
#include "suite_main.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

// Besides GoogleTest's flags, the suite takes the program it tests, which it
// needs unless it only lists its tests (as CTest's discovery does):
//   --program=PATH --clock-library=PATH --call-probe=PATH [--emulator=WORD ...]
//   [--architecture=DEBIAN] [--other-settings-tree=DIR]
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    Target& tested = mutableTarget();
    // Pairs a prefix with the field its value goes to; a repeated flag overwrites the earlier
    // value.
    const std::pair<const char*, std::string*> flags[] = { { "--program=", &tested.program },
        { "--clock-library=", &tested.clockLibrary }, { "--call-probe=", &tested.callProbe },
        { "--architecture=", &tested.architecture }, { "--other-settings-tree=", &tested.otherSettingsTree } };
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        bool known = false;
        for (const auto& [flag, value] : flags)
            if (argument.rfind(flag, 0) == 0) {
                *value = argument.substr(std::strlen(flag));
                known = true;
            }
        // Repeats add up in order: --emulator=a --emulator=b gives the words a and b.
        if (argument.rfind("--emulator=", 0) == 0) {
            tested.emulator.push_back(argument.substr(std::strlen("--emulator=")));
            known = true;
        }
        if (!known) {
            std::fprintf(stderr, "%s: unknown argument '%s'\n", argv[0], argv[i]);
            return 2;
        }
    }
    if ((tested.program.empty() || tested.clockLibrary.empty() || tested.callProbe.empty())
        && !GTEST_FLAG_GET(list_tests)) {
        std::fprintf(
            stderr, "%s: name the program to test: --program=PATH --clock-library=PATH --call-probe=PATH\n", argv[0]);
        return 2;
    }
    return RUN_ALL_TESTS();
}
