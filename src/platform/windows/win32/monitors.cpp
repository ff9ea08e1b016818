/*
 * Describes monitors for the page: device name, full area and work area in physical pixels, and
 * scale factor. The lookups for a window, a point or the primary monitor all pass through
 * `described`. It turns a null monitor handle into nothing, which the MONITOR_DEFAULTTONULL
 * lookups return when no monitor matches.
 */
#include "platform/windows/win32/monitors.hpp"

#include "platform/windows/wide_text.hpp"
#include "platform/windows/win32/window_dpi.hpp"

namespace velomarch::windows {
namespace {
shell::PhysicalRect rect_of(const RECT& r) {
  // Right and bottom are exclusive, so the size is their difference. The rectangle
  // (-1920,0,-0,1080) describes a monitor at origin -1920,0 that is 1920x1080.
  return {{r.left, r.top},
          {static_cast<std::uint32_t>(r.right - r.left), static_cast<std::uint32_t>(r.bottom - r.top)}};
}

// The LPARAM carries the output vector, and returning TRUE continues the enumeration to the next
// monitor.
BOOL CALLBACK collect_monitor(HMONITOR handle, HDC, LPRECT, LPARAM out) {
  reinterpret_cast<std::vector<shell::Monitor>*>(out)->push_back(describe_monitor(handle));
  return TRUE;
}

std::optional<shell::Monitor> described(HMONITOR m) { return m ? std::optional(describe_monitor(m)) : std::nullopt; }
}  // namespace

shell::Monitor describe_monitor(HMONITOR handle) {
  MONITORINFOEXW info{};
  info.cbSize = sizeof(info);
  GetMonitorInfoW(handle, &info);
  shell::Monitor m;
  m.name = narrow(info.szDevice);
  m.area = rect_of(info.rcMonitor);
  m.work_area = rect_of(info.rcWork);
  // The DPI is taken relative to 96, so a 144-DPI monitor gives 1.5.
  m.scale_factor = monitor_dpi(handle) / 96.0;
  return m;
}

std::optional<shell::Monitor> monitor_of_window(HWND window) {
  return described(MonitorFromWindow(window, MONITOR_DEFAULTTONULL));
}

std::optional<shell::Monitor> primary_monitor() {
  // The primary monitor's top-left corner is always (0,0); DEFAULTTOPRIMARY also covers the case
  // where nothing is found there.
  return described(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
}

std::vector<shell::Monitor> all_monitors() {
  std::vector<shell::Monitor> all;
  EnumDisplayMonitors(nullptr, nullptr, collect_monitor, reinterpret_cast<LPARAM>(&all));
  return all;
}

std::optional<shell::Monitor> monitor_at(double x, double y) {
  // The coordinates are truncated toward zero, so 1919.7 falls into the column at 1919.
  return described(MonitorFromPoint(POINT{static_cast<LONG>(x), static_cast<LONG>(y)}, MONITOR_DEFAULTTONULL));
}

}  // namespace velomarch::windows
