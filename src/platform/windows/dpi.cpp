#include "platform/windows/dpi.hpp"

#include <windows.h>

#include <mutex>

namespace velomarch::windows {

namespace {

// Looked up by name: older Windows versions do not export the newer functions at all.
template <class Fn>
Fn find_function(const wchar_t* module_name, const char* function, bool load) {
  HMODULE module = load ? LoadLibraryW(module_name) : GetModuleHandleW(module_name);
  if (!module) return nullptr;
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, function)));
}

}  // namespace

std::string_view dpi_method_name(DpiAwarenessMethod method) {
  switch (method) {
    case DpiAwarenessMethod::PerMonitorV2:
      return "SetProcessDpiAwarenessContext(PER_MONITOR_AWARE_V2)";
    case DpiAwarenessMethod::PerMonitor:
      return "SetProcessDpiAwarenessContext(PER_MONITOR_AWARE)";
    case DpiAwarenessMethod::ShcorePerMonitor:
      return "SetProcessDpiAwareness(PROCESS_PER_MONITOR_DPI_AWARE)";
    case DpiAwarenessMethod::SystemAware:
      return "SetProcessDPIAware";
    case DpiAwarenessMethod::None:
      break;
  }
  return "none";
}

DpiFunctions system_dpi_functions() {
  using SetContextFn = BOOL(WINAPI*)(HANDLE);
  using SetAwarenessFn = HRESULT(WINAPI*)(int);
  using SetAwareFn = BOOL(WINAPI*)();
  DpiFunctions functions;
  if (auto fn = find_function<SetContextFn>(L"user32.dll", "SetProcessDpiAwarenessContext", false)) {
    functions.set_awareness_context = [fn](int context) {
      return fn(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(context))) != FALSE;
    };
  }
  if (auto fn = find_function<SetAwarenessFn>(L"shcore.dll", "SetProcessDpiAwareness", true)) {
    functions.set_process_awareness = [fn](int awareness) { return SUCCEEDED(fn(awareness)); };
  }
  if (auto fn = find_function<SetAwareFn>(L"user32.dll", "SetProcessDPIAware", false)) {
    functions.set_dpi_aware = [fn] { return fn() != FALSE; };
  }
  return functions;
}

DpiAwarenessMethod apply_dpi_awareness(const DpiFunctions& functions) {
  if (functions.set_awareness_context) {
    if (functions.set_awareness_context(kPerMonitorAwareV2Context)) return DpiAwarenessMethod::PerMonitorV2;
    if (functions.set_awareness_context(kPerMonitorAwareContext)) return DpiAwarenessMethod::PerMonitor;
  }
  if (functions.set_process_awareness && functions.set_process_awareness(kProcessPerMonitorDpiAware)) {
    return DpiAwarenessMethod::ShcorePerMonitor;
  }
  if (functions.set_dpi_aware && functions.set_dpi_aware()) return DpiAwarenessMethod::SystemAware;
  return DpiAwarenessMethod::None;
}

DpiAwarenessMethod make_process_dpi_aware() {
  static std::once_flag once;
  static DpiAwarenessMethod method = DpiAwarenessMethod::None;
  std::call_once(once, [] { method = apply_dpi_awareness(system_dpi_functions()); });
  return method;
}

}  // namespace velomarch::windows
