// The runtime stand-in: exports the creation entry point a loader calls, records each call with
// the values it read through the options object, and answers through the caller's message loop
// with an environment of its own, as the real runtime answers asynchronously.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

#include "support/com_fakes.hpp"

namespace {

using namespace velomarch::webview2;

std::mutex lock;
std::wstring calls;  // one line per call

void record(const std::wstring& line) {
  std::lock_guard<std::mutex> guard(lock);
  calls += line + L"\n";
  wchar_t path[MAX_PATH];
  if (GetEnvironmentVariableW(L"VELOMARCH_STANDIN_LOG", path, MAX_PATH) > 0) {
    if (FILE* f = _wfopen(path, L"ab")) {
      const std::string utf8 = [&] {
        const int n = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, nullptr, 0, nullptr, nullptr);
        std::string out(n > 0 ? n - 1 : 0, '\0');
        WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, out.data(), n, nullptr, nullptr);
        return out;
      }();
      std::fprintf(f, "%s\n", utf8.c_str());
      std::fclose(f);
    }
  }
}

std::wstring text(LPWSTR value) {
  std::wstring out = value ? value : L"<null>";
  CoTaskMemFree(value);
  return out;
}

// Reads one BOOL property; the call must finish before its value is formatted.
template <class I>
std::wstring flag(const ComPtr<I>& object, HRESULT (STDMETHODCALLTYPE I::*getter)(BOOL*)) {
  if (!object) return L"<absent>";
  BOOL value = FALSE;
  if (FAILED((object.get()->*getter)(&value))) return L"<failed>";
  return value ? L"1" : L"0";
}

// Every value the runtime would read from the options, in the order of the interfaces.
std::wstring describe_options(IUnknown* unknown) {
  if (!unknown) return L" options=<null>";
  ComPtr<ICoreWebView2EnvironmentOptions> options;
  unknown->QueryInterface(ICoreWebView2EnvironmentOptions::iid, options.put_void());
  if (!options) return L" options=<not environment options>";
  LPWSTR value = nullptr;
  std::wstring out;
  options->get_AdditionalBrowserArguments(&value);
  out += L" additionalBrowserArguments=" + text(value);
  value = nullptr;
  options->get_Language(&value);
  out += L" language=" + text(value);
  value = nullptr;
  options->get_TargetCompatibleBrowserVersion(&value);
  out += L" targetCompatibleBrowserVersion=" + text(value);
  out += L" allowSingleSignOn=" +
         flag(options, &ICoreWebView2EnvironmentOptions::get_AllowSingleSignOnUsingOSPrimaryAccount);
  auto o2 = options.query<ICoreWebView2EnvironmentOptions2>();
  out += L" exclusiveUserDataFolderAccess=" +
         flag(o2, &ICoreWebView2EnvironmentOptions2::get_ExclusiveUserDataFolderAccess);
  auto o3 = options.query<ICoreWebView2EnvironmentOptions3>();
  out += L" customCrashReporting=" + flag(o3, &ICoreWebView2EnvironmentOptions3::get_IsCustomCrashReportingEnabled);
  auto o4 = options.query<ICoreWebView2EnvironmentOptions4>();
  UINT32 schemes = 0;
  ICoreWebView2CustomSchemeRegistration** registrations = nullptr;
  out += L" customSchemes=" + (o4 && SUCCEEDED(o4->GetCustomSchemeRegistrations(&schemes, &registrations))
                                   ? std::to_wstring(schemes)
                                   : std::wstring(L"<absent>"));
  auto o5 = options.query<ICoreWebView2EnvironmentOptions5>();
  out += L" trackingPrevention=" + flag(o5, &ICoreWebView2EnvironmentOptions5::get_EnableTrackingPrevention);
  auto o6 = options.query<ICoreWebView2EnvironmentOptions6>();
  out += L" browserExtensions=" + flag(o6, &ICoreWebView2EnvironmentOptions6::get_AreBrowserExtensionsEnabled);
  return out;
}

class StandInEnvironment final : public fakes::Counted<fakes::NotImplementedEnvironment> {
 public:
  HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* version) override {
    record(L"Environment.get_BrowserVersionString");
    const wchar_t kVersion[] = L"143.0.3650.58";
    *version = static_cast<LPWSTR>(CoTaskMemAlloc(sizeof kVersion));
    std::memcpy(*version, kVersion, sizeof kVersion);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2ControllerOptions(ICoreWebView2ControllerOptions**) override {
    record(L"Environment10.CreateCoreWebView2ControllerOptions");
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE
  CreateCoreWebView2Controller(HWND, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler*) override {
    record(L"Environment.CreateCoreWebView2Controller");
    return E_NOTIMPL;
  }

 protected:
  bool offers(REFIID riid) const override {
    return IsEqualIID(riid, ICoreWebView2Environment::iid) || IsEqualIID(riid, ICoreWebView2Environment10::iid);
  }
};

// Handlers waiting for the caller's loop to dispatch our timer.
std::deque<ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>> pending;

void CALLBACK answer_pending(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> handler;
  {
    std::lock_guard<std::mutex> guard(lock);
    if (pending.empty()) return;
    handler = pending.front();
    pending.pop_front();
  }
  auto environment = ComPtr<ICoreWebView2Environment>::adopt(new StandInEnvironment);
  handler->Invoke(S_OK, environment.get());
}

}  // namespace

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE
    CreateWebViewEnvironmentWithOptionsInternal(BOOL check_running_instance, int runtime_kind, LPCWSTR user_data_folder,
                                                IUnknown* options,
                                                ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  record(L"CreateWebViewEnvironmentWithOptionsInternal checkRunningInstance=" +
         std::wstring(check_running_instance ? L"1" : L"0") + L" runtimeKind=" + std::to_wstring(runtime_kind) +
         L" userDataFolder=" + (user_data_folder ? std::wstring(user_data_folder) : L"<null>") +
         describe_options(options));
  if (!handler) return E_POINTER;
  {
    std::lock_guard<std::mutex> guard(lock);
    pending.push_back(ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>::retain(handler));
  }
  SetTimer(nullptr, 0, 0, answer_pending);
  return S_OK;
}

// Everything recorded so far, for tests that load the stand-in into their own process.
extern "C" __declspec(dllexport) const wchar_t* VelomarchStandInCalls() {
  static std::wstring snapshot;
  std::lock_guard<std::mutex> guard(lock);
  snapshot = calls;
  return snapshot.c_str();
}
