#pragma once
// A webview living in a window's host: it fills the host, is hidden while the window is minimised,
// takes the window's file drops over from the runtime, hears of every move of the window, and takes
// the keyboard focus whenever the window gets it (and at once, when the window is already active).
#include <memory>

#include "platform/windows/win32/win32_window.hpp"
#include "platform/windows/webview2/webview2_webview.hpp"

namespace velomarch::webview2 {

// Brings a webview whose controller is new (first made, or made again after the browser process
// exited) in line with its window as it is now.
VELOMARCH_LOOP_THREAD void fit_to_window(WebView2Webview& webview, windows::Win32Window& window);

// fit_to_window, then keeps it so as the window changes.
VELOMARCH_LOOP_THREAD void follow_window(const std::shared_ptr<WebView2Webview>& webview, windows::Win32Window& window);

}  // namespace velomarch::webview2
