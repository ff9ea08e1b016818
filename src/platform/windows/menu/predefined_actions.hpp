#pragma once
// What the predefined menu items do on Windows, to the window whose menu they were chosen from.
#include <windows.h>

#include "modules/menu_item.hpp"
#include "platform/windows/win32/win32_event_loop.hpp"

namespace velomarch::windows {

// Edit commands press their keys into the focused webview; Minimize, Maximize (or restore), Full
// Screen (or back), Hide (which minimises: a hidden window without a tray icon could not be
// brought back) and Close Window act on the window; Quit ends the event loop with exit code 0;
// About shows the about record in a dialog, with the record's icon when it has one. Event-loop
// thread only.
void run_predefined_action(const modules::MenuItem& item, HWND window, Win32EventLoop& loop);

// The About dialog's text: name and version, then the record's other members a line each.
std::wstring about_text(const modules::AboutRecord& about);

}  // namespace velomarch::windows
