#pragma once
// Keys pressed while the webview has focus go to the browser, never through our message loop. The
// runtime offers the accelerator keys to the host first (keys with Ctrl or Alt, keys that type no
// character, Escape), and waits, blocked, for the answer. Each key-down is handed to the loop's
// message filters as the message it would have been, so the window's menu bar answers its
// combinations (its item chosen once, a turn of the loop later); the keys that open the system key
// menu reach the frame as Windows would hand them to it. A key the window takes is kept from the page.
#include "platform/windows/win32/win32_event_loop.hpp"
#include "platform/windows/webview2/webview2.hpp"

namespace velomarch::webview2 {

// `host` is the window the webview sits in. A runtime that refuses the handler leaves the
// accelerators working only while the window itself has focus.
VELOMARCH_LOOP_THREAD void forward_accelerator_keys(ICoreWebView2Controller* controller, HWND host,
                                                    windows::Win32EventLoop& loop);

}  // namespace velomarch::webview2
