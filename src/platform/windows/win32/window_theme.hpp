#pragma once
// The user's colour mode for apps, and the dark title bar that follows it.
#include <windows.h>

#include <optional>

#include "config/window_record.hpp"

namespace velomarch::windows {

// Dark when the user's app mode is dark and high contrast is off; a theme fixed by the window
// record wins over both.
Theme effective_theme(const std::optional<Theme>& fixed);
// Windows 10 1809 (build 17763) and later; silently nothing on older systems.
void apply_title_bar_theme(HWND window, Theme theme);
bool is_settings_theme_change(LPARAM lparam);  // WM_SETTINGCHANGE "ImmersiveColorSet"

}  // namespace velomarch::windows
