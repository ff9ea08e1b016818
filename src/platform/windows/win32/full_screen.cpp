/*
 * Switches windows into and out of a frameless, monitor-covering full screen. A process-wide map,
 * keyed by window handle, holds each full-screen window's earlier style and placement.
 * toggle_full_screen either restores a saved window and drops its entry, or saves the window and
 * enlarges it. windowed_style reads the map. forget_full_screen removes the entry of a destroyed
 * window, so that a new window given the same handle does not inherit it.
 */
#include "platform/windows/win32/full_screen.hpp"

#include <map>

namespace velomarch::windows {
namespace {
struct Windowed {
  LONG_PTR style = 0;
  WINDOWPLACEMENT placement{};
};
// Windows now full screen, with what they looked like before.
std::map<HWND, Windowed>& full_screen_windows() {
  // A function-local static with no locking; it is meant to be used from the event-loop thread
  // only.
  static std::map<HWND, Windowed> windows;
  return windows;
}
}  // namespace

std::optional<LONG_PTR> windowed_style(HWND window) {
  const auto& saved = full_screen_windows();
  auto it = saved.find(window);
  return it == saved.end() ? std::nullopt : std::optional<LONG_PTR>(it->second.style);
}

void forget_full_screen(HWND window) { full_screen_windows().erase(window); }

void toggle_full_screen(HWND window) {
  auto& saved = full_screen_windows();
  if (auto it = saved.find(window); it != saved.end()) {
    SetWindowLongPtrW(window, GWL_STYLE, it->second.style);
    SetWindowPlacement(window, &it->second.placement);
    // SWP_FRAMECHANGED makes the restored style take effect; the size and position come from the
    // restored placement.
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    saved.erase(it);
    return;
  }
  Windowed before;
  // GetWindowPlacement requires `length` to be set before the call.
  before.placement.length = sizeof(WINDOWPLACEMENT);
  before.style = GetWindowLongPtrW(window, GWL_STYLE);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(MONITORINFO);
  // If either query fails, nothing is saved and the window is left as it is.
  if (!GetWindowPlacement(window, &before.placement) ||
      !GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor))
    return;
  // The entry is saved before the style changes, so the next toggle can restore it.
  saved[window] = before;
  // Removes the caption, frame and system-menu bits and keeps all other style bits.
  SetWindowLongPtrW(window, GWL_STYLE, before.style & ~static_cast<LONG_PTR>(WS_OVERLAPPEDWINDOW));
  const RECT& r = monitor.rcMonitor;
  // The whole monitor rectangle is used, not the work area, so the window also covers the taskbar.
  // A monitor spanning (1920,0) to (3840,1080) gives a window at 1920,0 of size 1920x1080.
  SetWindowPos(window, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
}

}  // namespace velomarch::windows
