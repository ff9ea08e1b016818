#pragma once
// The environment (one browser process and its data folder), its creation options and the
// controller options. The environment options are implemented by this program and read by the
// runtime; everything else is implemented by the runtime.
#include "platform/windows/webview2/api/common.hpp"

namespace velomarch::webview2 {

struct ICoreWebView2Environment : IUnknown {
  static constexpr IID iid = {0xb96d755e, 0x0319, 0x4e92, {0xa2, 0x96, 0x23, 0x43, 0x6f, 0x46, 0xa1, 0xfc}};
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parentWindow, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int statusCode, LPCWSTR reasonPhrase,
                                                              LPCWSTR headers,
                                                              ICoreWebView2WebResourceResponse** response) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* versionInfo) = 0;
  VELOMARCH_WV2_SLOT(add_NewBrowserVersionAvailable);
  VELOMARCH_WV2_SLOT(remove_NewBrowserVersionAvailable);
};

struct ICoreWebView2Environment2 : ICoreWebView2Environment {
  VELOMARCH_WV2_SLOT(CreateWebResourceRequest);
};
struct ICoreWebView2Environment3 : ICoreWebView2Environment2 {
  VELOMARCH_WV2_SLOT(CreateCoreWebView2CompositionController);
  VELOMARCH_WV2_SLOT(CreateCoreWebView2PointerInfo);
};
struct ICoreWebView2Environment4 : ICoreWebView2Environment3 {
  VELOMARCH_WV2_SLOT(GetAutomationProviderForWindow);
};
struct ICoreWebView2Environment5 : ICoreWebView2Environment4 {
  VELOMARCH_WV2_SLOT(add_BrowserProcessExited);
  VELOMARCH_WV2_SLOT(remove_BrowserProcessExited);
};
struct ICoreWebView2Environment6 : ICoreWebView2Environment5 {
  VELOMARCH_WV2_SLOT(CreatePrintSettings);
};
struct ICoreWebView2Environment7 : ICoreWebView2Environment6 {
  VELOMARCH_WV2_SLOT(get_UserDataFolder);
};
struct ICoreWebView2Environment8 : ICoreWebView2Environment7 {
  VELOMARCH_WV2_SLOT(add_ProcessInfosChanged);
  VELOMARCH_WV2_SLOT(remove_ProcessInfosChanged);
  VELOMARCH_WV2_SLOT(GetProcessInfos);
};
struct ICoreWebView2Environment9 : ICoreWebView2Environment8 {
  VELOMARCH_WV2_SLOT(CreateContextMenuItem);
};

struct ICoreWebView2Environment10 : ICoreWebView2Environment9 {
  static constexpr IID iid = {0xee0eb9df, 0x6f12, 0x46ce, {0xb5, 0x3f, 0x3f, 0x47, 0xb9, 0xc9, 0x28, 0xe0}};
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2ControllerOptions(ICoreWebView2ControllerOptions** options) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  CreateCoreWebView2ControllerWithOptions(HWND parentWindow, ICoreWebView2ControllerOptions* options,
                                          ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) = 0;
  VELOMARCH_WV2_SLOT(CreateCoreWebView2CompositionControllerWithOptions);
};

struct ICoreWebView2ControllerOptions : IUnknown {
  static constexpr IID iid = {0x12aae616, 0x8ccb, 0x44ec, {0xbc, 0xb3, 0xeb, 0x18, 0x31, 0x88, 0x16, 0x35}};
  virtual HRESULT STDMETHODCALLTYPE get_ProfileName(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ProfileName(LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsInPrivateModeEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsInPrivateModeEnabled(BOOL value) = 0;
};

// Strings handed out by getters are allocated with CoTaskMemAlloc and freed by the caller.
struct ICoreWebView2EnvironmentOptions : IUnknown {
  static constexpr IID iid = {0x2fde08a8, 0x1e9a, 0x4766, {0x8c, 0x05, 0x95, 0xa9, 0xce, 0xb9, 0xd1, 0xc5}};
  virtual HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) = 0;
};

// Each successor is an interface of its own on IUnknown (three slots, then its members), not a
// continuation of the one before it: an options object answers each with a different pointer.
struct ICoreWebView2EnvironmentOptions2 : IUnknown {
  static constexpr IID iid = {0xff85c98a, 0x1ba7, 0x4a6b, {0x90, 0xc8, 0x2b, 0x75, 0x2c, 0x89, 0xe9, 0xe2}};
  virtual HRESULT STDMETHODCALLTYPE get_ExclusiveUserDataFolderAccess(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ExclusiveUserDataFolderAccess(BOOL value) = 0;
};

struct ICoreWebView2EnvironmentOptions3 : IUnknown {
  static constexpr IID iid = {0x4a5c436e, 0xa9e3, 0x4a2e, {0x89, 0xc3, 0x91, 0x0d, 0x35, 0x13, 0xf5, 0xcc}};
  virtual HRESULT STDMETHODCALLTYPE get_IsCustomCrashReportingEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsCustomCrashReportingEnabled(BOOL value) = 0;
};

struct ICoreWebView2EnvironmentOptions4 : IUnknown {
  static constexpr IID iid = {0xac52d13f, 0x0d38, 0x475a, {0x9d, 0xca, 0x87, 0x65, 0x80, 0xd6, 0x79, 0x3e}};
  virtual HRESULT STDMETHODCALLTYPE
  GetCustomSchemeRegistrations(UINT32* count, ICoreWebView2CustomSchemeRegistration*** schemeRegistrations) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  SetCustomSchemeRegistrations(UINT32 count, ICoreWebView2CustomSchemeRegistration** schemeRegistrations) = 0;
};

struct ICoreWebView2EnvironmentOptions5 : IUnknown {
  static constexpr IID iid = {0x0ae35d64, 0xc47f, 0x4464, {0x81, 0x4e, 0x25, 0x9c, 0x34, 0x5d, 0x15, 0x01}};
  virtual HRESULT STDMETHODCALLTYPE get_EnableTrackingPrevention(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_EnableTrackingPrevention(BOOL value) = 0;
};

struct ICoreWebView2EnvironmentOptions6 : IUnknown {
  static constexpr IID iid = {0x57d29cc3, 0xc84f, 0x42a0, {0xb0, 0xe2, 0xef, 0xfb, 0xd5, 0xe1, 0x79, 0xde}};
  virtual HRESULT STDMETHODCALLTYPE get_AreBrowserExtensionsEnabled(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AreBrowserExtensionsEnabled(BOOL value) = 0;
};

}  // namespace velomarch::webview2
