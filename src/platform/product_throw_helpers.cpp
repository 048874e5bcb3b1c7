// libstdc++'s throw helpers as setup.exe has them (and the start-up probe of
// the Windows tests): each ends the process at once with the program's one
// exit code, 0. Linked into those programs only.
//
// setup.exe is built without exceptions, but the std::string and std::vector
// code of the static libstdc++ still calls helpers such as
// std::__throw_length_error, whose library versions throw and so bring the
// whole exception, type-information and demangling machinery (about 200 KB)
// into the program. None of them is reached in a normal run.
//
// All helpers that libstdc++ keeps in functexcept.o are defined, so that no
// reference can pull that member in beside these definitions. Unlike
// product_runtime.cpp, this file is compiled with setup.exe's link-time
// optimization: the optimizer then sees that no helper reads its message and
// drops the library's message texts from the program (about 400 bytes).
#include <bits/functexcept.h>
#include <windows.h>

namespace {

[[noreturn]] void endAtOnce() { ExitProcess(0); }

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
