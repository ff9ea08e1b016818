#include "platform/windows/webview2/environment_key.hpp"

#include "platform/windows/wide_text.hpp"

namespace velomarch::webview2 {

std::wstring environment_key(const std::wstring& data_folder, const EnvironmentOptionValues& options) {
  // Each text with its length in front, so no text can pass for a boundary.
  std::wstring key;
  auto add = [&key](const std::wstring& text) {
    key += windows::widen(std::to_string(text.size()));  // to_wstring would bring in swprintf
    key += L':';
    key += text;
  };
  add(data_folder);
  add(options.additional_browser_arguments);
  add(options.language);
  add(options.target_compatible_browser_version);
  key += options.browser_extensions_enabled ? L'1' : L'0';
  return key;
}

}  // namespace velomarch::webview2
