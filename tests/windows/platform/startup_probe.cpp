// startup_probe.exe: setup.exe's own start-up (platform/product_runtime.cpp,
// linked as setup.exe is, without the C run-time start-up) under a program of
// its own. Its exit code tells what the start-up did: 0 when the static
// constructors ran before programMain, in declaration order, and objects
// with destructors (registered through atexit) were made; 1 to 3 otherwise.
#include <string>

#include "platform/product_runtime.h"

namespace {

int constructed = 0;

struct CountedAtStartUp {
    int rank;
    CountedAtStartUp() : rank(++constructed) {}
};

CountedAtStartUp first;
CountedAtStartUp second;
// A library object with a destructor: its constructor registers it.
const std::string made = std::string("made at ") + "start-up";

}  // namespace

unsigned programMain() {
    if (first.rank != 1 || second.rank != 2) return 1;
    if (made != "made at start-up") return 2;
    // A function-local static: its destructor is registered on first use.
    static const std::string local = made + " and kept";
    return local == "made at start-up and kept" ? 0 : 3;
}
