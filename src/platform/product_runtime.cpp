// The run-time pieces that setup.exe takes from itself instead of from the
// MinGW C run-time start-up and libstdc++: the process entry and the global
// operator new and delete (the library's throw helpers are in
// product_throw_helpers.cpp). Linked into setup.exe (and the start-up probe
// of the Windows tests) only.
//
// setup.exe is linked with -nostartfiles: the MinGW start-up code (command
// line and environment parsing for main, TLS and exception-handler set-up,
// the runtime pseudo-relocator, about 8 KB) does nothing this program needs.
// msvcrt.dll initializes its own heap when it loads, so malloc and free work
// without it. What the start-up did that C++ code may still rely on is done
// here: the static constructors run before programMain, and exit-handler
// registrations (atexit, used for static destructors) are accepted. A failed
// allocation ends the process at once with the program's one exit code, 0.
#include "platform/product_runtime.h"

#include <windows.h>

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

[[noreturn]] void endAtOnce() { ExitProcess(0); }

void* allocate(std::size_t size) {
    void* block = std::malloc(size != 0 ? size : 1);
    if (block == nullptr) endAtOnce();
    return block;
}

}  // namespace

// The static constructors, which the linker lists between __CTOR_LIST__ (a -1
// marker) and a null entry, to be run from the last to the first.
extern "C" void (*__CTOR_LIST__[])();

// Static destructors are registered here and never run: the process ends
// through ExitProcess, and nothing a static object holds outlives it.
extern "C" int atexit(void (*)()) { return 0; }

// The process entry (the linker's -e). Windows may enter with the stack
// aligned to 4 bytes only, less than the compiler assumes: realigned here.
extern "C" [[noreturn]] __attribute__((force_align_arg_pointer)) void setupEntry() {
    std::size_t count = 0;
    while (__CTOR_LIST__[count + 1] != nullptr) ++count;
    for (; count > 0; --count) __CTOR_LIST__[count]();
    ExitProcess(programMain());
}

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
