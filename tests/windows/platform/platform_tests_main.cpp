// Entry of platform_tests.exe. Besides running the tests it has one child
// mode, used by the end-process test: `--end-process-with N` ends the process
// through the platform with code N (and returns 99 if that call came back).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "scratch.h"

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--end-process-with") == 0) {
        setup::win32Platform().endProcess(static_cast<unsigned>(std::atoi(argv[2])));
        return 99;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
