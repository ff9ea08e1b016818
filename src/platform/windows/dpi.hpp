#pragma once
// Run-time DPI awareness: the manifest declares none, so the process asks for it before its first
// window, by the newest method this Windows offers.
#include <functional>
#include <string_view>

#include "core/thread_affinity.hpp"

namespace velomarch::windows {

enum class DpiAwarenessMethod {
  PerMonitorV2,      // SetProcessDpiAwarenessContext(PER_MONITOR_AWARE_V2)
  PerMonitor,        // SetProcessDpiAwarenessContext(PER_MONITOR_AWARE)
  ShcorePerMonitor,  // SetProcessDpiAwareness(PROCESS_PER_MONITOR_DPI_AWARE)
  SystemAware,       // SetProcessDPIAware()
  None,              // nothing offered, or everything refused
};

std::string_view dpi_method_name(DpiAwarenessMethod method);

// The candidate functions; an empty one stands for "not exported by this Windows".
struct DpiFunctions {
  std::function<bool(int context)> set_awareness_context;    // context: -4 (v2) or -3 (v1)
  std::function<bool(int awareness)> set_process_awareness;  // awareness: 2 (per monitor)
  std::function<bool()> set_dpi_aware;
};

inline constexpr int kPerMonitorAwareV2Context = -4;
inline constexpr int kPerMonitorAwareContext = -3;
inline constexpr int kProcessPerMonitorDpiAware = 2;

// Looks the functions up by name in user32 and shcore.
DpiFunctions system_dpi_functions();

// Tries the methods in order and reports the first that succeeded.
DpiAwarenessMethod apply_dpi_awareness(const DpiFunctions& functions);

// Once per process with the system's functions; later calls return the first answer.
VELOMARCH_ANY_THREAD DpiAwarenessMethod make_process_dpi_aware();

}  // namespace velomarch::windows
