#pragma once
// Creating a window's webview, in order: the runtime check (with the missing-runtime dialog), the
// data folder, one environment per folder, the controller in the window's host, its settings and
// the page's `ipc` global. The bridge's page set-up is the start-up's; then open_first_page().
#include <functional>
#include <memory>

#include "config/window_record.hpp"
#include "core/result.hpp"
#include "platform/windows/webview2/webview2_webview.hpp"
#include "platform/windows/win32/win32_event_loop.hpp"
#include "platform/windows/win32/win32_window.hpp"
#include "shell/application.hpp"

namespace velomarch::webview2 {

inline constexpr std::string_view kRuntimeMissingText = "Could not find the webview runtime, make sure it is installed";

struct CreationSeams {
  std::function<bool()> runtime_installed;      // default: the loader's once-per-process answer
  std::function<void()> show_missing_runtime;   // default: the task dialog
};

// Creates the webview of a freshly created window, ready for the page set-up; null when the window
// was closed meanwhile. Fails with the text that follows "Failed to setup app: ".
using WebviewFactory = std::function<Result<std::shared_ptr<shell::Webview>>(
    shell::Application& app, windows::Win32Window& window, const WindowRecord& record)>;

// The start-up's webview factory for windows built on `loop`.
WebviewFactory webview_factory(windows::Win32EventLoop& loop, CreationSeams seams = {});

// Opens the webview's first address and waits until its document scripts have their completions;
// a failed one fails the start. A window closed meanwhile (`host` gone) is no failure.
VELOMARCH_LOOP_THREAD Status open_first_page(WebView2Webview& webview, HWND host, const Url& address);

// Pumps window messages until `done()`; false when a quit message (re-posted for the loop) or a
// message-retrieval error ended the wait first.
bool wait_dispatching(const std::function<bool()>& done);

}  // namespace velomarch::webview2
