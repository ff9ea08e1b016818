#pragma once
// Our own WebView2 loader: finds the installed runtime (no loader DLL beside the exe) and creates
// environments through the runtime's embedded-browser library.
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "core/thread_affinity.hpp"
#include "platform/windows/webview2/runtime_search.hpp"
#include "platform/windows/webview2/webview2.hpp"

namespace velomarch::webview2 {

// The version of the runtime the default search finds (no browser folder given by the caller; the
// WEBVIEW2_* variables and WebView2 policies still apply). Nothing means "not found": also a folder
// inside an Edge browser installation, or one whose library cannot be loaded or lacks the entry point.
VELOMARCH_ANY_THREAD std::optional<std::wstring> available_browser_version();

// Asked once per process; the first answer holds until the process ends.
VELOMARCH_ANY_THREAD bool runtime_installed();

// Start-up searches once: the search that found the runtime for the installed-or-not question also
// serves the first environment creation. Every later creation (a retry after a runtime was installed, a new
// environment after the browser process exited) searches again, since the runtime may have changed.
class RuntimeSearches {
 public:
  using Search = std::function<RuntimeSearchResult()>;
  explicit RuntimeSearches(Search search) : search_(std::move(search)) {}

  VELOMARCH_ANY_THREAD RuntimeSearchResult for_query();
  VELOMARCH_ANY_THREAD RuntimeSearchResult for_creation();

 private:
  Search search_;
  std::mutex lock_;
  std::optional<RuntimeSearchResult> kept_;
  bool created_ = false;
};

// Creates an environment for `user_data_folder` (empty: the runtime's default location) with
// `options`, after the documented overrides: a data folder from them replaces ours, their browser
// arguments are added to the options' own. `handler` receives the environment, or the failure, on
// the calling thread's loop. Returns a failure at once when no runtime is found
// (ERROR_FILE_NOT_FOUND), the folder is an Edge browser's (ERROR_NOT_SUPPORTED) or its library
// cannot be used. The thread must be a single-threaded COM apartment that dispatches window messages.
VELOMARCH_LOOP_THREAD HRESULT create_environment(const std::wstring& user_data_folder,
                                                 ICoreWebView2EnvironmentOptions* options,
                                                 EnvironmentCreatedHandler* handler);

// The same with an explicit runtime, for tests and for callers that searched themselves.
VELOMARCH_LOOP_THREAD HRESULT create_environment_with(const RuntimeLocation& runtime,
                                                      const std::wstring& user_data_folder,
                                                      ICoreWebView2EnvironmentOptions* options,
                                                      EnvironmentCreatedHandler* handler);

inline constexpr char kCreationEntryPoint[] = "CreateWebViewEnvironmentWithOptionsInternal";

}  // namespace velomarch::webview2
