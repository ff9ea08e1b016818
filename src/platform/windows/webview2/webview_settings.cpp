/*
 * Turns a window's record into webview settings and writes them to a live webview.
 * webview_settings_values maps the record's fields, and anything the record does not name keeps
 * the struct's default. apply_webview_settings then sends each value through a SettingsWriter. The
 * writer queries the settings object again for each setter's interface, and it ignores every call
 * after the first failing one. The caller gets back that first failure, or nothing.
 */
#include "platform/windows/webview2/webview_settings.hpp"

#include "platform/windows/wide_text.hpp"

namespace velomarch::webview2 {

namespace {

// Applies one setting through interface I when the runtime offers it; stops after a failure.
class SettingsWriter {
 public:
  explicit SettingsWriter(ICoreWebView2Settings* settings) : base_(ComPtr<ICoreWebView2Settings>::retain(settings)) {}

  // `Value` is deduced from both the setter and the argument, so the argument must already have
  // the setter's exact parameter type. That is why callers pass b(...) rather than a bool, and an
  // explicit LPCWSTR for the user agent.
  template <class I, class Value>
  void put(HRESULT (STDMETHODCALLTYPE I::*setter)(Value), Value value, const char* name) {
    if (failure_) return;
    // Each setting asks for its own interface. An older runtime that lacks, say,
    // ICoreWebView2Settings9 only loses the settings that need it.
    auto target = base_.query<I>();
    if (!target) return;  // a runtime without this successor: skipped silently
    // The setter is called on the queried interface. A failed HRESULT becomes the stored failure,
    // which silences every later put; on success failure_ stays empty.
    failure_ = windows::check_hr((target.get()->*setter)(value), name);
  }

  std::optional<windows::HresultError> failure() const { return failure_; }

 private:
  ComPtr<ICoreWebView2Settings> base_;
  std::optional<windows::HresultError> failure_;
};

// Converts to the Win32 BOOL that the setters take, so that template deduction matches them.
BOOL b(bool value) { return value ? TRUE : FALSE; }

}  // namespace

WebviewSettingsValues webview_settings_values(const WindowRecord& window) {
  WebviewSettingsValues values;
  values.zoom_control = window.zoom_hotkeys_enabled;
  // Pinch zoom is tied to the same flag as zoom control, so both are on or both are off.
  values.pinch_zoom = window.zoom_hotkeys_enabled;
  // Dev tools are off unless the record turns them on.
  values.dev_tools = window.devtools.value_or(false);
  values.scripts = !window.javascript_disabled;
  // Widened to UTF-16 for put_UserAgent; invalid UTF-8 is replaced rather than rejected.
  if (window.user_agent) values.user_agent = windows::widen(*window.user_agent);
  // browser_accelerator_keys is never set here, so the runtime's own default for it stays.
  values.general_autofill = window.general_autofill_enabled;
  return values;
}

std::optional<windows::HresultError> apply_webview_settings(ICoreWebView2Settings* settings,
                                                            const WebviewSettingsValues& v) {
  // Without a settings object nothing is attempted, and the result is an E_POINTER error.
  if (!settings) return windows::HresultError{E_POINTER, "the webview has no settings object"};
  SettingsWriter w(settings);
  w.put(&ICoreWebView2Settings::put_IsStatusBarEnabled, b(v.status_bar), "put_IsStatusBarEnabled");
  w.put(&ICoreWebView2Settings::put_AreDefaultContextMenusEnabled, b(v.default_context_menus),
        "put_AreDefaultContextMenusEnabled");
  w.put(&ICoreWebView2Settings::put_IsZoomControlEnabled, b(v.zoom_control), "put_IsZoomControlEnabled");
  w.put(&ICoreWebView2Settings::put_AreDevToolsEnabled, b(v.dev_tools), "put_AreDevToolsEnabled");
  w.put(&ICoreWebView2Settings::put_IsScriptEnabled, b(v.scripts), "put_IsScriptEnabled");
  // The pointer comes from the caller's `v`, which outlives this call, so the string is still in
  // place when the setter runs.
  if (v.user_agent) w.put(&ICoreWebView2Settings2::put_UserAgent, LPCWSTR{v.user_agent->c_str()}, "put_UserAgent");
  if (v.browser_accelerator_keys) {
    w.put(&ICoreWebView2Settings3::put_AreBrowserAcceleratorKeysEnabled, b(*v.browser_accelerator_keys),
          "put_AreBrowserAcceleratorKeysEnabled");
  }
  w.put(&ICoreWebView2Settings4::put_IsGeneralAutofillEnabled, b(v.general_autofill), "put_IsGeneralAutofillEnabled");
  w.put(&ICoreWebView2Settings5::put_IsPinchZoomEnabled, b(v.pinch_zoom), "put_IsPinchZoomEnabled");
  w.put(&ICoreWebView2Settings6::put_IsSwipeNavigationEnabled, b(v.swipe_navigation), "put_IsSwipeNavigationEnabled");
  w.put(&ICoreWebView2Settings9::put_IsNonClientRegionSupportEnabled, b(v.non_client_region_support),
        "put_IsNonClientRegionSupportEnabled");
  // Empty when every setting was written or skipped.
  return w.failure();
}

}  // namespace velomarch::webview2
