#pragma once
// The Windows half of start-up: the process settings WebView2 and the windows need, the Win32 loop
// on the main thread, the application built and its configured windows opened by the start-up in
// host/startup.hpp, over native windows and WebView2; ends when the last window closes.
#include <functional>

#include "config/application_context.hpp"
#include "modules/build_application.hpp"
#include "platform/windows/webview2/webview_creation.hpp"
#include "platform/windows/win32/win32_event_loop.hpp"
#include "shell/application_builder.hpp"

namespace velomarch::windows {

struct RunHooks {
  // Makes each window's webview; null: WebView2's (tests fake it).
  webview2::WebviewFactory create_webview;
  // Runs once the windows of the configuration exist (tests drive the loop from here).
  std::function<void(modules::BuiltApplication&)> on_ready;
};

// Steps from "build the application" to the loop's end; returns the loop's exit code (0 after the
// last window closed). Throws FatalError for every fatal path. Main thread only.
int run_application(shell::ApplicationBuilder&& builder, ApplicationContext context, const RunHooks& hooks = {});

}  // namespace velomarch::windows
