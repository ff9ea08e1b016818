#pragma once
// Controller options before creation, and the controller- and profile-level settings after it.
#include <optional>

#include "config/window_record.hpp"
#include "platform/windows/hresult.hpp"
#include "platform/windows/webview2/webview2.hpp"

namespace velomarch::webview2 {

// Private mode off unless the window asks for it, so state persists between runs.
std::optional<windows::HresultError> configure_controller_options(ICoreWebView2ControllerOptions* options,
                                                                  const WindowRecord& window);

// External drop off whenever the shell handles drag and drop itself; skipped without Controller4.
std::optional<windows::HresultError> apply_external_drop(ICoreWebView2Controller* controller,
                                                         const WindowRecord& window);

// The page's preferred colour scheme from the window's theme at creation; skipped without _13.
std::optional<windows::HresultError> apply_preferred_color_scheme(ICoreWebView2* webview, Theme theme);

}  // namespace velomarch::webview2
