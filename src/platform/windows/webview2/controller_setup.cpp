#include "platform/windows/webview2/controller_setup.hpp"

namespace velomarch::webview2 {

std::optional<windows::HresultError> configure_controller_options(ICoreWebView2ControllerOptions* options,
                                                                  const WindowRecord& window) {
  if (!options) return windows::HresultError{E_POINTER, "no controller options"};
  return windows::check_hr(options->put_IsInPrivateModeEnabled(window.incognito ? TRUE : FALSE),
                           "put_IsInPrivateModeEnabled");
}

std::optional<windows::HresultError> apply_external_drop(ICoreWebView2Controller* controller,
                                                         const WindowRecord& window) {
  if (!window.drag_drop_enabled) return std::nullopt;
  auto controller4 = ComPtr<ICoreWebView2Controller>::retain(controller).query<ICoreWebView2Controller4>();
  if (!controller4) return std::nullopt;
  return windows::check_hr(controller4->put_AllowExternalDrop(FALSE), "put_AllowExternalDrop");
}

std::optional<windows::HresultError> apply_preferred_color_scheme(ICoreWebView2* webview, Theme theme) {
  auto webview13 = ComPtr<ICoreWebView2>::retain(webview).query<ICoreWebView2_13>();
  if (!webview13) return std::nullopt;
  ComPtr<ICoreWebView2Profile> profile;
  if (auto failure = windows::check_hr(webview13->get_Profile(profile.put()), "get_Profile")) return failure;
  if (!profile) return windows::HresultError{E_POINTER, "get_Profile returned no profile"};
  const auto scheme =
      theme == Theme::Dark ? COREWEBVIEW2_PREFERRED_COLOR_SCHEME_DARK : COREWEBVIEW2_PREFERRED_COLOR_SCHEME_LIGHT;
  return windows::check_hr(profile->put_PreferredColorScheme(scheme), "put_PreferredColorScheme");
}

}  // namespace velomarch::webview2
