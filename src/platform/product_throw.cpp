// libstdc++'s throw helpers as setup.exe has them: each ends the process at
// once with the program's one exit code, 0 (see product_runtime.cpp for why
// the library's own versions, which throw, are kept out). Linked into
// setup.exe (and the start-up probe of the Windows tests) only.
//
// Apart from product_runtime.cpp so that link-time optimization sees them:
// it then drops the message texts the library's code hands them, which
// none of them shows (about 400 bytes of the program).
//
// All helpers that libstdc++ keeps in functexcept.o are defined, so that no
// reference can pull that member in beside these definitions.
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
