#pragma once
// Full screen: the window covers its monitor without a frame; toggled back, it is as it was.
// Event-loop thread only.
#include <windows.h>

#include <optional>

namespace velomarch::windows {

void toggle_full_screen(HWND window);
// The style the window had before it went full screen; nothing when it is not full screen.
std::optional<LONG_PTR> windowed_style(HWND window);
// The window is going: a later window may be given the same handle.
void forget_full_screen(HWND window);

}  // namespace velomarch::windows
