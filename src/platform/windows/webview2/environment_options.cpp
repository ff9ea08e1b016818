#include "platform/windows/webview2/environment_options.hpp"

#include <cstring>

#include "platform/windows/webview2/browser_arguments.hpp"
#include "platform/windows/webview2/com_object.hpp"
#include "platform/windows/wide_text.hpp"

namespace velomarch::webview2 {

namespace {

// Getters hand out copies the caller frees with CoTaskMemFree.
HRESULT copy_out(const std::wstring& text, LPWSTR* out) {
  if (!out) return E_POINTER;
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (!*out) return E_OUTOFMEMORY;
  std::memcpy(*out, text.c_str(), bytes);
  return S_OK;
}

HRESULT copy_out(BOOL value, BOOL* out) {
  if (!out) return E_POINTER;
  *out = value;
  return S_OK;
}

// The successors are separate interfaces, so the runtime reaches each through its own vtable.
class EnvironmentOptions final : public ComObject<ICoreWebView2EnvironmentOptions, ICoreWebView2EnvironmentOptions2,
                                                  ICoreWebView2EnvironmentOptions3, ICoreWebView2EnvironmentOptions4,
                                                  ICoreWebView2EnvironmentOptions5, ICoreWebView2EnvironmentOptions6> {
 public:
  explicit EnvironmentOptions(EnvironmentOptionValues values) : v_(std::move(values)) {}

  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
    return copy_out(v_.additional_browser_arguments, value);
  }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override {
    v_.additional_browser_arguments = value ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return copy_out(v_.language, value); }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override {
    v_.language = value ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
    return copy_out(v_.target_compatible_browser_version, value);
  }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
    v_.target_compatible_browser_version = value ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
    return copy_out(single_sign_on_, allow);
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) override {
    single_sign_on_ = allow;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ExclusiveUserDataFolderAccess(BOOL* value) override {
    return copy_out(exclusive_folder_, value);
  }
  HRESULT STDMETHODCALLTYPE put_ExclusiveUserDataFolderAccess(BOOL value) override {
    exclusive_folder_ = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsCustomCrashReportingEnabled(BOOL* value) override {
    return copy_out(custom_crash_reporting_, value);
  }
  HRESULT STDMETHODCALLTYPE put_IsCustomCrashReportingEnabled(BOOL value) override {
    custom_crash_reporting_ = value;
    return S_OK;
  }
  // The shell's schemes are served at http://NAME.localhost, so none are registered.
  HRESULT STDMETHODCALLTYPE
  GetCustomSchemeRegistrations(UINT32* count, ICoreWebView2CustomSchemeRegistration*** registrations) override {
    if (!count || !registrations) return E_POINTER;
    *count = 0;
    *registrations = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetCustomSchemeRegistrations(UINT32, ICoreWebView2CustomSchemeRegistration**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_EnableTrackingPrevention(BOOL* value) override {
    return copy_out(tracking_prevention_, value);
  }
  HRESULT STDMETHODCALLTYPE put_EnableTrackingPrevention(BOOL value) override {
    tracking_prevention_ = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_AreBrowserExtensionsEnabled(BOOL* value) override {
    return copy_out(v_.browser_extensions_enabled ? TRUE : FALSE, value);
  }
  HRESULT STDMETHODCALLTYPE put_AreBrowserExtensionsEnabled(BOOL value) override {
    v_.browser_extensions_enabled = value != FALSE;
    return S_OK;
  }

 private:
  EnvironmentOptionValues v_;
  // The runtime's documented defaults.
  BOOL single_sign_on_ = FALSE;
  BOOL exclusive_folder_ = FALSE;
  BOOL custom_crash_reporting_ = FALSE;
  BOOL tracking_prevention_ = TRUE;
};

}  // namespace

EnvironmentOptionValues environment_option_values(const WindowRecord& window, std::wstring language) {
  EnvironmentOptionValues values;
  values.additional_browser_arguments = windows::widen(browser_arguments(window));
  values.language = std::move(language);
  values.browser_extensions_enabled = window.browser_extensions_enabled;
  return values;
}

ComPtr<ICoreWebView2EnvironmentOptions> make_environment_options(EnvironmentOptionValues values) {
  return ComPtr<ICoreWebView2EnvironmentOptions>::adopt(new EnvironmentOptions(std::move(values)));
}

}  // namespace velomarch::webview2
