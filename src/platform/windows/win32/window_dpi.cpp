/*
 * Reads the DPI of a window or monitor and sizes a window frame for a given DPI. Each newer
 * Windows entry point is looked up once and cached in a function-local static. When the lookup or
 * the call fails, the code falls back to an older call. Both monitor_dpi and dpi_of(nullptr) end
 * at the screen DC's LOGPIXELSX, and give 96 when that reads nothing.
 */
#include "platform/windows/win32/window_dpi.hpp"

#include "platform/windows/hresult.hpp"
#include "platform/windows/system_function.hpp"

namespace velomarch::windows {

UINT dpi_of(HWND window) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  static const auto for_window = system_function<GetDpiForWindowFn>(L"user32.dll", "GetDpiForWindow");
  if (window && for_window) {
    // A zero result is not returned; it falls through to the system DPI below.
    if (const UINT dpi = for_window(window)) return dpi;
  }
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

UINT monitor_dpi(HMONITOR monitor) {
  using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  static const auto get_dpi = system_function<GetDpiForMonitorFn>(L"shcore.dll", "GetDpiForMonitor");
  UINT dx = 96, dy = 96;
  // check_hr is true on failure, so a missing function or a failed call both take the system DPI.
  // Only the x value is used; y is ignored.
  if (!get_dpi || check_hr(get_dpi(monitor, 0 /* MDT_EFFECTIVE_DPI */, &dx, &dy), "GetDpiForMonitor"))
    dx = dpi_of(nullptr);
  return dx;
}

void adjust_window_rect_for_dpi(RECT& rect, DWORD style, DWORD ex_style, UINT dpi) {
  using AdjustForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  static const auto adjust_for_dpi = system_function<AdjustForDpiFn>(L"user32.dll", "AdjustWindowRectExForDpi");
  // When the ForDpi function is missing or returns FALSE, the code uses AdjustWindowRectEx, which
  // sizes the frame for the system DPI.
  if (!(adjust_for_dpi && adjust_for_dpi(&rect, style, FALSE, ex_style, dpi)))
    AdjustWindowRectEx(&rect, style, FALSE, ex_style);
}

}  // namespace velomarch::windows
