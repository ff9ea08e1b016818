#include "platform/windows/webview2/loader.hpp"

#include <windows.h>

#include <mutex>

namespace velomarch::webview2 {

namespace {

// The runtime library's creation entry point: (check for a running instance, runtime kind,
// user data folder or null, environment options, completion handler).
using CreateInternalFn = HRESULT(STDMETHODCALLTYPE*)(BOOL, int, LPCWSTR, IUnknown*, EnvironmentCreatedHandler*);

std::optional<RuntimeLocation> default_runtime() {
  const SystemRegistry registry;
  return find_runtime(system_search_inputs(registry));
}

}  // namespace

std::optional<std::wstring> available_browser_version() {
  if (auto runtime = default_runtime()) return runtime->version;
  return std::nullopt;
}

bool runtime_installed() {
  static std::once_flag once;
  static bool installed = false;
  std::call_once(once, [] { installed = available_browser_version().has_value(); });
  return installed;
}

HRESULT create_environment(const std::wstring& user_data_folder, ICoreWebView2EnvironmentOptions* options,
                           EnvironmentCreatedHandler* handler) {
  auto runtime = default_runtime();
  if (!runtime) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  return create_environment_with(*runtime, user_data_folder, options, handler);
}

HRESULT create_environment_with(const RuntimeLocation& runtime, const std::wstring& user_data_folder,
                                ICoreWebView2EnvironmentOptions* options, EnvironmentCreatedHandler* handler) {
  if (!handler) return E_POINTER;
  // Altered search path: the library's own dependencies live beside it. It stays loaded for the
  // rest of the process, since environments and webviews made by it may live that long.
  HMODULE library = LoadLibraryExW(runtime.library.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!library) return HRESULT_FROM_WIN32(GetLastError());
  auto create =
      reinterpret_cast<CreateInternalFn>(reinterpret_cast<void*>(GetProcAddress(library, kCreationEntryPoint)));
  if (!create) return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);

  auto outer = ComPtr<EnvironmentCreatedHandler>::retain(handler);
  auto inner = make_handler<EnvironmentCreatedHandler>([outer](HRESULT hr, ICoreWebView2Environment* created) {
    ComPtr<ICoreWebView2Environment> environment;
    if (SUCCEEDED(hr)) {
      if (created) created->QueryInterface(ICoreWebView2Environment::iid, environment.put_void());
      if (!environment) hr = E_NOINTERFACE;
    }
    return outer->Invoke(hr, environment.get());
  });
  const wchar_t* folder = user_data_folder.empty() ? nullptr : user_data_folder.c_str();
  return create(TRUE, static_cast<int>(runtime.kind), folder, options, inner.get());
}

}  // namespace velomarch::webview2
