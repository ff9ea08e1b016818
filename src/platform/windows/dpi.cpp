#include "platform/windows/dpi.hpp"

#include <windows.h>

#include <mutex>

#include "platform/windows/hresult.hpp"
#include "platform/windows/system_function.hpp"

namespace velomarch::windows {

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
  if (auto fn = system_function<SetContextFn>(L"user32.dll", "SetProcessDpiAwarenessContext")) {
    functions.set_awareness_context = [fn](int context) {
      return fn(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(context))) != FALSE;
    };
  }
  if (auto fn = system_function<SetAwarenessFn>(L"shcore.dll", "SetProcessDpiAwareness")) {
    functions.set_process_awareness = [fn](int awareness) {
      return !check_hr(fn(awareness), "SetProcessDpiAwareness");
    };
  }
  if (auto fn = system_function<SetAwareFn>(L"user32.dll", "SetProcessDPIAware")) {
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
