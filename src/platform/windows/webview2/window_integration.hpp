#pragma once
// A webview living in a window's host: it follows the host's size, is hidden while the window is
// minimised, hears of every move of the window, and takes the keyboard focus whenever the window
// gets it (and at once, when the window is already active).
#include <memory>

#include "platform/windows/win32/win32_window.hpp"
#include "platform/windows/webview2/webview2_webview.hpp"

namespace velomarch::webview2 {

VELOMARCH_LOOP_THREAD void follow_window(const std::shared_ptr<WebView2Webview>& webview, windows::Win32Window& window);

}  // namespace velomarch::webview2
