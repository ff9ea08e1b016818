#pragma once
// The additional browser arguments handed to the environment.
#include <string>

#include "config/window_record.hpp"

namespace velomarch::webview2 {

// Features of the Edge runtime that make no sense inside an app window.
inline constexpr std::string_view kDisabledFeaturesSwitch =
    "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection";
inline constexpr std::string_view kAutoplaySwitch = "--autoplay-policy=no-user-gesture-required";

// The window's own arguments unchanged when it has any; otherwise the feature switch, the autoplay
// switch when media may autoplay, and the proxy switch when the window names an http or socks5
// proxy with a port.
std::string browser_arguments(const WindowRecord& window, bool media_autoplay_allowed = true);

}  // namespace velomarch::webview2
