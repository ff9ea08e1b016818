#include "platform/windows/webview2/loader.hpp"

#include <windows.h>

#include <algorithm>
#include <mutex>
#include <utility>

#include "platform/windows/hresult.hpp"
#include "platform/windows/system_function.hpp"

namespace velomarch::webview2 {

namespace {

// The runtime library's creation entry point: (check for a running instance, runtime kind,
// user data folder or null, environment options, completion handler).
using CreateInternalFn = HRESULT(STDMETHODCALLTYPE*)(BOOL, int, LPCWSTR, IUnknown*, EnvironmentCreatedHandler*);

struct LoadedRuntime {
  HRESULT result = S_OK;
  CreateInternalFn create = nullptr;
};

// The library by its absolute path; its own dependencies come from its folder and System32 only,
// never from the current directory or PATH. It stays loaded for the rest of the process, since
// environments and webviews made by it may live that long.
LoadedRuntime load(const RuntimeLocation& runtime) {
  // The library's own folder counts only for a fully qualified path in backslashes.
  std::wstring path = runtime.library;
  std::replace(path.begin(), path.end(), L'/', L'\\');
  HMODULE library = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!library) return {HRESULT_FROM_WIN32(GetLastError())};
  auto create = windows::module_function<CreateInternalFn>(library, kCreationEntryPoint);
  if (!create) return {HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND)};
  return {S_OK, create};
}

HRESULT miss_result(const RuntimeSearchResult& found) {
  return found.miss == SearchMiss::EdgeBrowserFolder ? HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED)
                                                     : HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
}

std::wstring take(LPWSTR text) {
  std::wstring out = text ? text : L"";
  CoTaskMemFree(text);
  return out;
}

// The options carry the overrides' arguments once, even when the same options are used again.
HRESULT add_override_arguments(ICoreWebView2EnvironmentOptions* options, const OverrideSources& sources) {
  const std::wstring extra = effective_loader_settings(LoaderSettings{}, sources).additional_browser_arguments;
  if (extra.empty() || !options) return S_OK;
  LPWSTR current = nullptr;
  if (windows::check_hr(options->get_AdditionalBrowserArguments(&current), "get_AdditionalBrowserArguments"))
    current = nullptr;
  LoaderSettings ours;
  ours.additional_browser_arguments = take(current);
  const std::wstring& mine = ours.additional_browser_arguments;
  if (mine == extra || (mine.size() > extra.size() && mine.ends_with(extra) && mine[mine.size() - extra.size() - 1] == L' ')) {
    return S_OK;
  }
  return options->put_AdditionalBrowserArguments(effective_loader_settings(ours, sources).additional_browser_arguments.c_str());
}

// The default search: no folder or channel of the caller's, the overrides applied. A caller's data
// folder does not change where the runtime is found.
RuntimeSearchResult default_search() {
  const SystemRegistry registry;
  const RuntimeSearchInputs inputs = system_search_inputs(registry);
  return search_runtime(inputs, effective_loader_settings(LoaderSettings{}, override_sources(inputs)));
}

RuntimeSearches& searches() {
  static RuntimeSearches all(default_search);
  return all;
}

}  // namespace

RuntimeSearchResult RuntimeSearches::for_query() {
  RuntimeSearchResult found = search_();
  std::lock_guard<std::mutex> guard(lock_);
  // A miss is never kept: the runtime may be installed before the creation.
  if (!created_) kept_ = found.location ? std::optional(found) : std::nullopt;
  return found;
}

RuntimeSearchResult RuntimeSearches::for_creation() {
  std::optional<RuntimeSearchResult> kept;
  {
    std::lock_guard<std::mutex> guard(lock_);
    created_ = true;
    kept = std::exchange(kept_, std::nullopt);
  }
  return kept ? std::move(*kept) : search_();
}

std::optional<std::wstring> available_browser_version() {
  const auto found = searches().for_query();
  // A folder whose library is missing, cannot be loaded or lacks the entry point is no runtime.
  if (!found.location || windows::check_hr(load(*found.location).result, "LoadLibraryExW")) return std::nullopt;
  return found.location->version;
}

bool runtime_installed() {
  static std::once_flag once;
  static bool installed = false;
  std::call_once(once, [] { installed = available_browser_version().has_value(); });
  return installed;
}

HRESULT create_environment(const std::wstring& user_data_folder, ICoreWebView2EnvironmentOptions* options,
                           EnvironmentCreatedHandler* handler) {
  if (!handler) return E_POINTER;
  const SystemRegistry registry;
  const RuntimeSearchInputs inputs = system_search_inputs(registry);
  const OverrideSources sources = override_sources(inputs);
  LoaderSettings requested;
  requested.user_data_folder = user_data_folder;
  const LoaderSettings effective = effective_loader_settings(requested, sources);
  const auto found = searches().for_creation();
  if (!found.location) return miss_result(found);
  if (const HRESULT hr = add_override_arguments(options, sources);
      windows::check_hr(hr, "put_AdditionalBrowserArguments"))
    return hr;
  return create_environment_with(*found.location, effective.user_data_folder, options, handler);
}

HRESULT create_environment_with(const RuntimeLocation& runtime, const std::wstring& user_data_folder,
                                ICoreWebView2EnvironmentOptions* options, EnvironmentCreatedHandler* handler) {
  if (!handler) return E_POINTER;
  const LoadedRuntime loaded = load(runtime);
  if (windows::check_hr(loaded.result, "LoadLibraryExW")) return loaded.result;

  auto outer = ComPtr<EnvironmentCreatedHandler>::retain(handler);
  auto inner = make_handler<EnvironmentCreatedHandler>([outer](HRESULT hr, ICoreWebView2Environment* created) {
    ComPtr<ICoreWebView2Environment> environment;
    if (!windows::check_hr(hr, "CreateWebViewEnvironmentWithOptionsInternal")) {
      if (created) created->QueryInterface(ICoreWebView2Environment::iid, environment.put_void());
      if (!environment) hr = E_NOINTERFACE;
    }
    return outer->Invoke(hr, environment.get());
  });
  const wchar_t* folder = user_data_folder.empty() ? nullptr : user_data_folder.c_str();
  return loaded.create(TRUE, static_cast<int>(runtime.kind), folder, options, inner.get());
}

}  // namespace velomarch::webview2
