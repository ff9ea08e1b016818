#pragma once
// The controller, webview, settings and profile the stand-in hands to the program, and the page
// it plays once the program has navigated: one call over the `ipc` scheme and one posted message.
#include "support/com_fakes.hpp"

namespace velomarch::standin {

// A controller for a webview hosted in `parent`; every call the program makes is recorded.
webview2::ComPtr<webview2::ICoreWebView2Controller> make_controller(HWND parent);

}  // namespace velomarch::standin
