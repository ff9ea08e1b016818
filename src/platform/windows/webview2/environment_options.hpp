#pragma once
// The environment options: values chosen here, served to the runtime by an options object of ours.
#include <string>
#include <string_view>

#include "config/window_record.hpp"
#include "platform/windows/webview2/webview2.hpp"

namespace velomarch::webview2 {

// The oldest runtime whose API this program relies on.
inline constexpr std::wstring_view kTargetCompatibleBrowserVersion = L"143.0.3650.58";

struct EnvironmentOptionValues {
  std::wstring additional_browser_arguments;
  std::wstring language;  // empty: the runtime's default
  std::wstring target_compatible_browser_version{kTargetCompatibleBrowserVersion};
  bool browser_extensions_enabled = false;
  // Everything else stays at the runtime's defaults.
};

EnvironmentOptionValues environment_option_values(const WindowRecord& window, std::wstring language);

// Answers ICoreWebView2EnvironmentOptions and its successors 2 to 6 (browser extensions).
ComPtr<ICoreWebView2EnvironmentOptions> make_environment_options(EnvironmentOptionValues values);

}  // namespace velomarch::webview2
