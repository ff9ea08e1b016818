#pragma once
// A second page the stand-in can play (VELOMARCH_STANDIN_PAGE=menu): it builds a menu bar and a
// pop-up menu through the menu module, records what Windows shows of them, and leaves the pop-up
// open for the test to click. Activations reach the log as the program's channel scripts.
#include <windows.h>

#include <functional>
#include <string>

namespace velomarch::standin {

// Sends one call over the `ipc` scheme as the page's invoke script does, its reply recorded.
using IpcCall = std::function<void(const std::wstring& command, const std::string& json_args)>;

bool menu_page_requested();
// `window` is the program's top-level window.
void play_menu_page(const IpcCall& ipc, HWND window);

}  // namespace velomarch::standin
