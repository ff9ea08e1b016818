#pragma once
// Creating a window's webview, in order: the runtime check (with the missing-runtime dialog), the
// data folder, one environment per folder, the controller in the window's host, its settings, then
// the bridge's page set-up and the first navigation.
#include <functional>
#include <memory>

#include "platform/windows/win32/win32_application.hpp"
#include "platform/windows/win32/win32_event_loop.hpp"

namespace velomarch::webview2 {

inline constexpr std::string_view kRuntimeMissingText = "Could not find the webview runtime, make sure it is installed";

struct CreationSeams {
  std::function<bool()> runtime_installed;      // default: the loader's once-per-process answer
  std::function<void()> show_missing_runtime;   // default: the task dialog
};

// The start-up's webview factory for windows built on `loop`.
windows::WebviewFactory webview_factory(windows::Win32EventLoop& loop, CreationSeams seams = {});

// Pumps window messages until `done()`; false when a quit message (re-posted for the loop) or a
// message-retrieval error ended the wait first.
bool wait_dispatching(const std::function<bool()>& done);

}  // namespace velomarch::webview2
