// The C++ run-time pieces that setup.exe takes from itself instead of from
// libstdc++: the library's throw helpers and the global operator new and
// delete. Linked into setup.exe only, never into the test programs.
//
// setup.exe is built without exceptions, but the std::string and std::vector
// code of the static libstdc++ still calls helpers such as
// std::__throw_length_error, whose library versions throw and so bring the
// whole exception, type-information and demangling machinery (about 200 KB)
// into the program. Here every such helper, and a failed allocation, ends the
// process at once with the program's one exit code, 0; none of them is
// reached in a normal run.
//
// All helpers that libstdc++ keeps in functexcept.o are defined, so that no
// reference can pull that member in beside these definitions.
#include <bits/functexcept.h>
#include <windows.h>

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

namespace std {

void __throw_bad_exception() { endAtOnce(); }
void __throw_bad_alloc() { endAtOnce(); }
void __throw_bad_array_new_length() { endAtOnce(); }
void __throw_bad_cast() { endAtOnce(); }
void __throw_bad_typeid() { endAtOnce(); }
void __throw_logic_error(const char*) { endAtOnce(); }
void __throw_domain_error(const char*) { endAtOnce(); }
void __throw_invalid_argument(const char*) { endAtOnce(); }
void __throw_length_error(const char*) { endAtOnce(); }
void __throw_out_of_range(const char*) { endAtOnce(); }
void __throw_out_of_range_fmt(const char*, ...) { endAtOnce(); }
void __throw_runtime_error(const char*) { endAtOnce(); }
void __throw_range_error(const char*) { endAtOnce(); }
void __throw_overflow_error(const char*) { endAtOnce(); }
void __throw_underflow_error(const char*) { endAtOnce(); }
void __throw_system_error(int) { endAtOnce(); }
void __throw_bad_function_call() { endAtOnce(); }

}  // namespace std

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
