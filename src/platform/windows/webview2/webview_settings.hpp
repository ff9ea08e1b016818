#pragma once
// The settings a webview gets after its controller exists and before its first navigation.
#include <optional>
#include <string>

#include "config/window_record.hpp"
#include "platform/windows/hresult.hpp"
#include "platform/windows/webview2/webview2.hpp"

namespace velomarch::webview2 {

struct WebviewSettingsValues {
  bool status_bar = false;
  bool default_context_menus = true;
  bool zoom_control = false;
  bool dev_tools = false;
  bool scripts = true;
  std::optional<std::wstring> user_agent;        // replaces the runtime's as a whole
  std::optional<bool> browser_accelerator_keys;  // nothing: the runtime's default stays
  bool general_autofill = true;
  bool pinch_zoom = false;  // follows zoom control
  bool swipe_navigation = false;
  bool non_client_region_support = true;
};

WebviewSettingsValues webview_settings_values(const WindowRecord& window);

// Sets the values through ICoreWebView2Settings and each successor the runtime offers (2, 3, 4, 5,
// 6, 9); a missing successor is skipped silently. The first failing call ends the work.
std::optional<windows::HresultError> apply_webview_settings(ICoreWebView2Settings* settings,
                                                            const WebviewSettingsValues& values);

}  // namespace velomarch::webview2
