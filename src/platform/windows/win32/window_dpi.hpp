#pragma once
// A window's DPI and what follows from it: the scale of its client size and of its monitor.
// Per-window and per-monitor DPI where Windows offers them (Windows 10 1607+, 8.1+), else the
// system DPI.
#include <windows.h>

namespace velomarch::windows {

// The window's DPI; for a null window, the system DPI.
UINT dpi_of(HWND window);

// The monitor's effective DPI, else the system DPI.
UINT monitor_dpi(HMONITOR monitor);

// AdjustWindowRectEx at `dpi`: the frame around a client rectangle as a window of that DPI has it.
void adjust_window_rect_for_dpi(RECT& rect, DWORD style, DWORD ex_style, UINT dpi);

}  // namespace velomarch::windows
