// std::terminate's handler for velomarch.exe. libstdc++'s default names the exception's type
// through its demangler, which is 44 KB of the exe for a message nobody sees (the process has no
// console). Defining the default handler's symbol here keeps that object out of the link; the type
// is printed as the compiler names it. Like every other unrecoverable error, it ends with 101.
#include <cxxabi.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <typeinfo>

namespace __gnu_cxx {

void __verbose_terminate_handler() {
  if (const std::type_info* type = abi::__cxa_current_exception_type()) {
    std::fprintf(stderr, "terminate called after throwing an instance of '%s'\n", type->name());
    try {
      throw;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "  what():  %s\n", e.what());
    } catch (...) {
    }
  } else {
    std::fputs("terminate called without an active exception\n", stderr);
  }
  std::fflush(stderr);
  // Not ExitProcess: terminate may run on any thread, with locks held that exiting would wait for.
  TerminateProcess(GetCurrentProcess(), 101);
  std::abort();
}

}  // namespace __gnu_cxx
