#pragma once
// The monitors as the page sees them: name, area and work area in physical pixels, scale factor.
#include <windows.h>

#include <optional>
#include <vector>

#include "shell/window.hpp"

namespace velomarch::windows {

shell::Monitor describe_monitor(HMONITOR monitor);

// The monitor the window is on; nothing when it is on none.
std::optional<shell::Monitor> monitor_of_window(HWND window);
std::optional<shell::Monitor> primary_monitor();
std::vector<shell::Monitor> all_monitors();
// The monitor holding the point (physical screen pixels); nothing when none does.
std::optional<shell::Monitor> monitor_at(double x, double y);

}  // namespace velomarch::windows
