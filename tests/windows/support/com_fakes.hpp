/*
 * Provides WebView2 fakes for tests. The NotImplemented classes fill each slot of a settings,
 * controller, environment, webview or profile interface with a method that returns E_NOTIMPL and
 * writes nothing. A fake derives from one and overrides only the calls a test needs. Counted
 * supplies IUnknown for any interface it wraps: an atomic count starting at one, and a
 * QueryInterface that asks the derived class's offers which ids it answers. AcceleratorKeyArgs is
 * a complete object built that way, and it decodes its physical key status from an lParam that
 * key_lparam can build.
 */
#pragma once
// Fakes of runtime-side WebView2 objects for the Windows tests and the runtime stand-in: every
// method answers E_NOTIMPL unless a fake overrides it. They also prove our declarations are
// complete classes (a missing override would make them abstract).
#include <atomic>

#include "platform/windows/webview2/com_object.hpp"
#include "platform/windows/webview2/webview2.hpp"

// Defines a parameterless method that returns E_NOTIMPL. Because of override, it compiles only for
// slots the declarations give no parameters.
#define VELOMARCH_FAKE_SLOT(name) \
  HRESULT STDMETHODCALLTYPE name() override { return E_NOTIMPL; }

namespace velomarch::webview2::fakes {

// Reference counting for a fake; the fake says which interface ids it answers to.
template <class Base>
class Counted : public Base {
 public:
  // Release deletes through Counted<Base>, so this virtual destructor is what lets a derived
  // fake's destructor run.
  virtual ~Counted() = default;
  // The atomic pre-increment returns the new count from the same operation, so concurrent AddRef
  // calls each see their own value.
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The result is read before the delete, so the return value never touches freed memory. When
    // zero is reached, the caller must not use the object again.
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  // IUnknown, and every id offers accepts, yield the same Base pointer, and each success adds a
  // reference the caller must release. A null out gives E_POINTER, and an unknown id clears out
  // before E_NOINTERFACE.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || offers(riid)) {
      *out = static_cast<Base*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // Lets a test read the count to check that AddRef and Release calls balanced.
  ULONG references() const { return refs_; }

 protected:
  // Each concrete fake names its interface ids here. IUnknown never needs listing, because
  // QueryInterface accepts it first.
  virtual bool offers(REFIID riid) const = 0;

 private:
  // Starts at 1, so whoever constructs a fake holds one reference and one Release destroys it.
  std::atomic<ULONG> refs_{1};
};

// Spans the settings interfaces up to ICoreWebView2Settings9. It declares no IUnknown methods, so
// it stays abstract until a derived class supplies them, as Counted does. A put stores nothing and
// a get writes nothing, so no setting round-trips.
class NotImplementedSettings : public ICoreWebView2Settings9 {
 public:
  HRESULT STDMETHODCALLTYPE get_IsScriptEnabled(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsWebMessageEnabled(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_AreDefaultScriptDialogsEnabled(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsStatusBarEnabled(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_AreDevToolsEnabled(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_AreDefaultContextMenusEnabled(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_AreHostObjectsAllowed(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsZoomControlEnabled(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsBuiltInErrorPageEnabled(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_IsBuiltInErrorPageEnabled(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_UserAgent(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_AreBrowserAcceleratorKeysEnabled(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_AreBrowserAcceleratorKeysEnabled(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsPasswordAutosaveEnabled(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_IsPasswordAutosaveEnabled(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsGeneralAutofillEnabled(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_IsGeneralAutofillEnabled(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsPinchZoomEnabled(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_IsPinchZoomEnabled(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsSwipeNavigationEnabled(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_IsSwipeNavigationEnabled(BOOL) override { return E_NOTIMPL; }
  VELOMARCH_FAKE_SLOT(get_HiddenPdfToolbarItems)
  VELOMARCH_FAKE_SLOT(put_HiddenPdfToolbarItems)
  VELOMARCH_FAKE_SLOT(get_IsReputationCheckingRequired)
  VELOMARCH_FAKE_SLOT(put_IsReputationCheckingRequired)
  HRESULT STDMETHODCALLTYPE get_IsNonClientRegionSupportEnabled(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_IsNonClientRegionSupportEnabled(BOOL) override { return E_NOTIMPL; }
};

// Spans the controller interfaces up to ICoreWebView2Controller4, with the same E_NOTIMPL
// behaviour and the same lack of IUnknown methods. A controller that must report bounds,
// visibility or its webview overrides those slots.
class NotImplementedController : public ICoreWebView2Controller4 {
 public:
  // Visibility, bounds and zoom are neither stored nor reported: a put followed by a get fails
  // both times, and the out value stays unwritten.
  HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Bounds(RECT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ZoomFactor(double*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_ZoomFactor(double) override { return E_NOTIMPL; }
  VELOMARCH_FAKE_SLOT(add_ZoomFactorChanged)
  VELOMARCH_FAKE_SLOT(remove_ZoomFactorChanged)
  HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT, double) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON) override { return E_NOTIMPL; }
  VELOMARCH_FAKE_SLOT(add_MoveFocusRequested)
  VELOMARCH_FAKE_SLOT(remove_MoveFocusRequested)
  VELOMARCH_FAKE_SLOT(add_GotFocus)
  VELOMARCH_FAKE_SLOT(remove_GotFocus)
  VELOMARCH_FAKE_SLOT(add_LostFocus)
  VELOMARCH_FAKE_SLOT(remove_LostFocus)
  HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler*,
                                                      EventRegistrationToken*) override {
    // The handler is dropped and no token is written, so key events reach the program only if a
    // fake overrides this.
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventRegistrationToken) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Close() override { return E_NOTIMPL; }
  // Writes no ICoreWebView2 pointer, so the program gets no webview from a controller built only
  // on this base.
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(COREWEBVIEW2_COLOR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR) override { return E_NOTIMPL; }
  VELOMARCH_FAKE_SLOT(get_RasterizationScale)
  VELOMARCH_FAKE_SLOT(put_RasterizationScale)
  VELOMARCH_FAKE_SLOT(get_ShouldDetectMonitorScaleChanges)
  VELOMARCH_FAKE_SLOT(put_ShouldDetectMonitorScaleChanges)
  VELOMARCH_FAKE_SLOT(add_RasterizationScaleChanged)
  VELOMARCH_FAKE_SLOT(remove_RasterizationScaleChanged)
  VELOMARCH_FAKE_SLOT(get_BoundsMode)
  VELOMARCH_FAKE_SLOT(put_BoundsMode)
  HRESULT STDMETHODCALLTYPE get_AllowExternalDrop(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_AllowExternalDrop(BOOL) override { return E_NOTIMPL; }
};

// Spans the environment interfaces up to ICoreWebView2Environment10. None of its creation methods
// produces an object or reports one later.
class NotImplementedEnvironment : public ICoreWebView2Environment10 {
 public:
  // Fails at once and never invokes the completion handler, so code waiting for the controller
  // hears nothing back.
  HRESULT STDMETHODCALLTYPE
  CreateCoreWebView2Controller(HWND, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler*) override {
    return E_NOTIMPL;
  }
  // The stream, status code, reason phrase and headers are ignored, and no response object is
  // written.
  HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream*, int, LPCWSTR, LPCWSTR,
                                                      ICoreWebView2WebResourceResponse**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR*) override { return E_NOTIMPL; }
  VELOMARCH_FAKE_SLOT(add_NewBrowserVersionAvailable)
  VELOMARCH_FAKE_SLOT(remove_NewBrowserVersionAvailable)
  VELOMARCH_FAKE_SLOT(CreateWebResourceRequest)
  VELOMARCH_FAKE_SLOT(CreateCoreWebView2CompositionController)
  VELOMARCH_FAKE_SLOT(CreateCoreWebView2PointerInfo)
  VELOMARCH_FAKE_SLOT(GetAutomationProviderForWindow)
  VELOMARCH_FAKE_SLOT(add_BrowserProcessExited)
  VELOMARCH_FAKE_SLOT(remove_BrowserProcessExited)
  VELOMARCH_FAKE_SLOT(CreatePrintSettings)
  VELOMARCH_FAKE_SLOT(get_UserDataFolder)
  VELOMARCH_FAKE_SLOT(add_ProcessInfosChanged)
  VELOMARCH_FAKE_SLOT(remove_ProcessInfosChanged)
  VELOMARCH_FAKE_SLOT(GetProcessInfos)
  VELOMARCH_FAKE_SLOT(CreateContextMenuItem)
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2ControllerOptions(ICoreWebView2ControllerOptions**) override {
    return E_NOTIMPL;
  }
  // The options are ignored and the handler is never invoked, just as with the plain create call.
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2ControllerWithOptions(
      HWND, ICoreWebView2ControllerOptions*, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler*) override {
    return E_NOTIMPL;
  }
  VELOMARCH_FAKE_SLOT(CreateCoreWebView2CompositionControllerWithOptions)
};

// Spans the webview interfaces up to ICoreWebView2_22. Each add_ event method drops its handler
// without writing a token, so a fake that must raise an event overrides the matching add_ and
// keeps the handler itself.
class NotImplementedWebview : public ICoreWebView2_22 {
 public:
  // Writes no settings pointer; a fake that hands out settings must override this.
  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR*) override { return E_NOTIMPL; }
  // Navigation fails at once, and no navigation event follows, since no handler was kept.
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR) override { return E_NOTIMPL; }
  VELOMARCH_FAKE_SLOT(add_NavigationStarting)
  VELOMARCH_FAKE_SLOT(remove_NavigationStarting)
  VELOMARCH_FAKE_SLOT(add_ContentLoading)
  VELOMARCH_FAKE_SLOT(remove_ContentLoading)
  VELOMARCH_FAKE_SLOT(add_SourceChanged)
  VELOMARCH_FAKE_SLOT(remove_SourceChanged)
  VELOMARCH_FAKE_SLOT(add_HistoryChanged)
  VELOMARCH_FAKE_SLOT(remove_HistoryChanged)
  HRESULT STDMETHODCALLTYPE add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler*,
                                                    EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken) override { return E_NOTIMPL; }
  VELOMARCH_FAKE_SLOT(add_FrameNavigationStarting)
  VELOMARCH_FAKE_SLOT(remove_FrameNavigationStarting)
  VELOMARCH_FAKE_SLOT(add_FrameNavigationCompleted)
  VELOMARCH_FAKE_SLOT(remove_FrameNavigationCompleted)
  VELOMARCH_FAKE_SLOT(add_ScriptDialogOpening)
  VELOMARCH_FAKE_SLOT(remove_ScriptDialogOpening)
  VELOMARCH_FAKE_SLOT(add_PermissionRequested)
  VELOMARCH_FAKE_SLOT(remove_PermissionRequested)
  HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler*,
                                              EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventRegistrationToken) override { return E_NOTIMPL; }
  // No script id is produced and the completion handler is never called.
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR) override { return E_NOTIMPL; }
  // The script is not run and its completion handler is never called.
  HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR, ICoreWebView2ExecuteScriptCompletedHandler*) override {
    return E_NOTIMPL;
  }
  VELOMARCH_FAKE_SLOT(CapturePreview)
  HRESULT STDMETHODCALLTYPE Reload() override { return E_NOTIMPL; }
  // Posted messages are discarded and reach no page.
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR) override { return E_NOTIMPL; }
  // The handler is dropped, so messages from a page can arrive only through a fake that overrides
  // this.
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler*,
                                                   EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken) override { return E_NOTIMPL; }
  VELOMARCH_FAKE_SLOT(CallDevToolsProtocolMethod)
  VELOMARCH_FAKE_SLOT(get_BrowserProcessId)
  VELOMARCH_FAKE_SLOT(get_CanGoBack)
  VELOMARCH_FAKE_SLOT(get_CanGoForward)
  VELOMARCH_FAKE_SLOT(GoBack)
  VELOMARCH_FAKE_SLOT(GoForward)
  VELOMARCH_FAKE_SLOT(GetDevToolsProtocolEventReceiver)
  HRESULT STDMETHODCALLTYPE Stop() override { return E_NOTIMPL; }
  VELOMARCH_FAKE_SLOT(add_NewWindowRequested)
  VELOMARCH_FAKE_SLOT(remove_NewWindowRequested)
  VELOMARCH_FAKE_SLOT(add_DocumentTitleChanged)
  VELOMARCH_FAKE_SLOT(remove_DocumentTitleChanged)
  HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR*) override { return E_NOTIMPL; }
  VELOMARCH_FAKE_SLOT(AddHostObjectToScript)
  VELOMARCH_FAKE_SLOT(RemoveHostObjectFromScript)
  HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() override { return E_NOTIMPL; }
  VELOMARCH_FAKE_SLOT(add_ContainsFullScreenElementChanged)
  VELOMARCH_FAKE_SLOT(remove_ContainsFullScreenElementChanged)
  VELOMARCH_FAKE_SLOT(get_ContainsFullScreenElement)
  HRESULT STDMETHODCALLTYPE add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler*,
                                                     EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventRegistrationToken) override { return E_NOTIMPL; }
  // Filters are not recorded. Since add_WebResourceRequested also drops its handler, no request
  // reaches the program through this base.
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR, COREWEBVIEW2_WEB_RESOURCE_CONTEXT) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilter(LPCWSTR, COREWEBVIEW2_WEB_RESOURCE_CONTEXT) override {
    return E_NOTIMPL;
  }
  VELOMARCH_FAKE_SLOT(add_WindowCloseRequested)
  VELOMARCH_FAKE_SLOT(remove_WindowCloseRequested)
  VELOMARCH_FAKE_SLOT(add_WebResourceResponseReceived)
  VELOMARCH_FAKE_SLOT(remove_WebResourceResponseReceived)
  VELOMARCH_FAKE_SLOT(NavigateWithWebResourceRequest)
  VELOMARCH_FAKE_SLOT(add_DOMContentLoaded)
  VELOMARCH_FAKE_SLOT(remove_DOMContentLoaded)
  VELOMARCH_FAKE_SLOT(get_CookieManager)
  VELOMARCH_FAKE_SLOT(get_Environment)
  VELOMARCH_FAKE_SLOT(TrySuspend)
  VELOMARCH_FAKE_SLOT(Resume)
  VELOMARCH_FAKE_SLOT(get_IsSuspended)
  VELOMARCH_FAKE_SLOT(SetVirtualHostNameToFolderMapping)
  VELOMARCH_FAKE_SLOT(ClearVirtualHostNameToFolderMapping)
  VELOMARCH_FAKE_SLOT(add_FrameCreated)
  VELOMARCH_FAKE_SLOT(remove_FrameCreated)
  VELOMARCH_FAKE_SLOT(add_DownloadStarting)
  VELOMARCH_FAKE_SLOT(remove_DownloadStarting)
  VELOMARCH_FAKE_SLOT(add_ClientCertificateRequested)
  VELOMARCH_FAKE_SLOT(remove_ClientCertificateRequested)
  VELOMARCH_FAKE_SLOT(OpenTaskManagerWindow)
  VELOMARCH_FAKE_SLOT(PrintToPdf)
  VELOMARCH_FAKE_SLOT(add_IsMutedChanged)
  VELOMARCH_FAKE_SLOT(remove_IsMutedChanged)
  VELOMARCH_FAKE_SLOT(get_IsMuted)
  VELOMARCH_FAKE_SLOT(put_IsMuted)
  VELOMARCH_FAKE_SLOT(add_IsDocumentPlayingAudioChanged)
  VELOMARCH_FAKE_SLOT(remove_IsDocumentPlayingAudioChanged)
  VELOMARCH_FAKE_SLOT(get_IsDocumentPlayingAudio)
  VELOMARCH_FAKE_SLOT(add_IsDefaultDownloadDialogOpenChanged)
  VELOMARCH_FAKE_SLOT(remove_IsDefaultDownloadDialogOpenChanged)
  VELOMARCH_FAKE_SLOT(get_IsDefaultDownloadDialogOpen)
  VELOMARCH_FAKE_SLOT(OpenDefaultDownloadDialog)
  VELOMARCH_FAKE_SLOT(CloseDefaultDownloadDialog)
  VELOMARCH_FAKE_SLOT(get_DefaultDownloadDialogCornerAlignment)
  VELOMARCH_FAKE_SLOT(put_DefaultDownloadDialogCornerAlignment)
  VELOMARCH_FAKE_SLOT(get_DefaultDownloadDialogMargin)
  VELOMARCH_FAKE_SLOT(put_DefaultDownloadDialogMargin)
  VELOMARCH_FAKE_SLOT(add_BasicAuthenticationRequested)
  VELOMARCH_FAKE_SLOT(remove_BasicAuthenticationRequested)
  VELOMARCH_FAKE_SLOT(CallDevToolsProtocolMethodForSession)
  VELOMARCH_FAKE_SLOT(add_ContextMenuRequested)
  VELOMARCH_FAKE_SLOT(remove_ContextMenuRequested)
  VELOMARCH_FAKE_SLOT(add_StatusBarTextChanged)
  VELOMARCH_FAKE_SLOT(remove_StatusBarTextChanged)
  VELOMARCH_FAKE_SLOT(get_StatusBarText)
  HRESULT STDMETHODCALLTYPE get_Profile(ICoreWebView2Profile**) override { return E_NOTIMPL; }
  VELOMARCH_FAKE_SLOT(add_ServerCertificateErrorDetected)
  VELOMARCH_FAKE_SLOT(remove_ServerCertificateErrorDetected)
  VELOMARCH_FAKE_SLOT(ClearServerCertificateErrorActions)
  VELOMARCH_FAKE_SLOT(add_FaviconChanged)
  VELOMARCH_FAKE_SLOT(remove_FaviconChanged)
  VELOMARCH_FAKE_SLOT(get_FaviconUri)
  VELOMARCH_FAKE_SLOT(GetFavicon)
  VELOMARCH_FAKE_SLOT(Print)
  VELOMARCH_FAKE_SLOT(ShowPrintUI)
  VELOMARCH_FAKE_SLOT(PrintToPdfStream)
  VELOMARCH_FAKE_SLOT(PostSharedBufferToScript)
  VELOMARCH_FAKE_SLOT(add_LaunchingExternalUriScheme)
  VELOMARCH_FAKE_SLOT(remove_LaunchingExternalUriScheme)
  VELOMARCH_FAKE_SLOT(get_MemoryUsageTargetLevel)
  VELOMARCH_FAKE_SLOT(put_MemoryUsageTargetLevel)
  VELOMARCH_FAKE_SLOT(get_FrameId)
  VELOMARCH_FAKE_SLOT(ExecuteScriptWithResult)
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilterWithRequestSourceKinds(
      LPCWSTR, COREWEBVIEW2_WEB_RESOURCE_CONTEXT, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilterWithRequestSourceKinds(
      LPCWSTR, COREWEBVIEW2_WEB_RESOURCE_CONTEXT, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS) override {
    return E_NOTIMPL;
  }
};

// Only the base profile interface: name, private mode, paths and colour scheme all fail, and a put
// does not change the later get.
class NotImplementedProfile : public ICoreWebView2Profile {
 public:
  HRESULT STDMETHODCALLTYPE get_ProfileName(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsInPrivateModeEnabled(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ProfilePath(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_DefaultDownloadFolderPath(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_DefaultDownloadFolderPath(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_PreferredColorScheme(COREWEBVIEW2_PREFERRED_COLOR_SCHEME*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE put_PreferredColorScheme(COREWEBVIEW2_PREFERRED_COLOR_SCHEME) override { return E_NOTIMPL; }
};

// A key the runtime offers while the webview has focus, as AcceleratorKeyPressed reports it: the
// physical status is read from the key message's lParam, as Windows packs it (repeat count, scan
// code, extended, Alt held, was down, released).
class AcceleratorKeyArgs final : public Counted<ICoreWebView2AcceleratorKeyPressedEventArgs> {
 public:
  // The whole lParam is kept, and both get_KeyEventLParam and get_PhysicalKeyStatus are derived
  // from it.
  AcceleratorKeyArgs(COREWEBVIEW2_KEY_EVENT_KIND kind, UINT key, LPARAM lparam)
      : kind_(kind), key_(key), lparam_(lparam) {}
  HRESULT STDMETHODCALLTYPE get_KeyEventKind(COREWEBVIEW2_KEY_EVENT_KIND* kind) override {
    *kind = kind_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_VirtualKey(UINT* key) override {
    *key = key_;
    return S_OK;
  }
  // Narrowed to the INT the interface declares; a key message's flags sit in the low 32 bits, so
  // they survive on 64-bit builds.
  HRESULT STDMETHODCALLTYPE get_KeyEventLParam(INT* lparam) override {
    *lparam = static_cast<INT>(lparam_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_PhysicalKeyStatus(COREWEBVIEW2_PHYSICAL_KEY_STATUS* status) override {
    // Bits 0–15 give the repeat count, 16–23 the scan code, and bit 24 the extended flag. Bits 29,
    // 30 and 31 give Alt held, was down and released, in the struct's field order. Example:
    // key_lparam(true, true) is 0x60000001, giving repeat 1, scan 0, not extended, Alt held, was
    // down, not released.
    const auto bits = static_cast<UINT32>(lparam_);
    *status = {bits & 0xFFFF,
               (bits >> 16) & 0xFF,
               (bits >> 24) & 1 ? TRUE : FALSE,
               (bits >> 29) & 1 ? TRUE : FALSE,
               (bits >> 30) & 1 ? TRUE : FALSE,
               (bits >> 31) & 1 ? TRUE : FALSE};
    return S_OK;
  }
  // Reports the last value put_Handled stored, or FALSE if the program never set it.
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override {
    *handled = handled_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
    handled_ = handled;
    return S_OK;
  }
  // Lets a test check after the handler ran whether the program claimed the key; any nonzero BOOL
  // counts as true.
  bool handled() const { return handled_ != FALSE; }

 protected:
  // Besides IUnknown, only this interface's own id is accepted, and any other id gets
  // E_NOINTERFACE.
  bool offers(REFIID riid) const override { return IsEqualIID(riid, ICoreWebView2AcceleratorKeyPressedEventArgs::iid); }

 private:
  COREWEBVIEW2_KEY_EVENT_KIND kind_;
  UINT key_;
  LPARAM lparam_;
  BOOL handled_ = FALSE;
};

// A key-down message's lParam: one press, optionally with Alt held and as an auto-repeat.
constexpr LPARAM key_lparam(bool alt = false, bool repeat = false) {
  // Bit 0 makes the repeat count 1, bit 29 is the context code for Alt, and bit 30 the previous
  // key state. The scan code and extended bit stay zero. Example: key_lparam(true) is 0x20000001,
  // and the defaults give 1.
  return static_cast<LPARAM>(1u | (alt ? 1u << 29 : 0u) | (repeat ? 1u << 30 : 0u));
}

}  // namespace velomarch::webview2::fakes
