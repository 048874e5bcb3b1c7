// Entry of platform_tests.exe. Besides running the tests it has two child
// modes: `--end-process-with N` ends the process through the platform with
// code N (and returns 99 if that call came back), for the end-process test;
// `--command-line-into FILE ...` writes the platform's command line into the
// file, for the wide-text rows.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "scratch.h"

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--end-process-with") == 0) {
        setup::win32Platform().endProcess(static_cast<unsigned>(std::atoi(argv[2])));
        return 99;
    }
    if (argc >= 3 && std::strcmp(argv[1], "--command-line-into") == 0) {
        const std::string line = setup::win32Platform().commandLine();
        std::FILE* file = std::fopen(argv[2], "wb");
        if (file == nullptr) return 1;
        std::fwrite(line.data(), 1, line.size(), file);
        return std::fclose(file) == 0 ? 0 : 1;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
