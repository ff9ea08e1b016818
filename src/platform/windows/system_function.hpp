#pragma once
// Functions that some Windows versions do not export, or that have no import library, looked up by
// name at run time: a typed pointer, or null when the library or the function is not there.
#include <windows.h>

#include <type_traits>

namespace velomarch::windows {

// From a module this program already holds.
template <class Fn>
Fn module_function(HMODULE module, const char* name) {
  static_assert(std::is_pointer_v<Fn> && std::is_function_v<std::remove_pointer_t<Fn>>, "a function pointer type");
  if (!module) return nullptr;
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// From a system library by name: the one already in the process, else loaded (and kept loaded).
template <class Fn>
Fn system_function(const wchar_t* library, const char* name) {
  HMODULE module = GetModuleHandleW(library);
  if (!module) module = LoadLibraryW(library);
  return module_function<Fn>(module, name);
}

}  // namespace velomarch::windows
