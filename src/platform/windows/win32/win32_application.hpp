#pragma once
// The Windows half of start-up: builds the application on the main thread, runs the Win32 loop,
// creates the configured windows when the loop is ready, and ends when the last window closes.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "config/application_context.hpp"
#include "platform/windows/win32/win32_window.hpp"
#include "shell/application.hpp"
#include "shell/application_builder.hpp"
#include "shell/result.hpp"
#include "shell/webview.hpp"

namespace velomarch::windows {

// An unrecoverable error; its text is the whole line for standard error. The process exits 101.
struct FatalError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Creates the webview of a freshly created window, set up and navigated; fails with the text that
// follows "Failed to setup app: ".
using WebviewFactory = std::function<shell::Result<std::shared_ptr<shell::Webview>>(
    shell::Application& app, Win32Window& window, const WindowRecord& record)>;

struct RunHooks {
  WebviewFactory create_webview;
  // Runs once the windows of the configuration exist (tests drive the loop from here).
  std::function<void(shell::Application&)> on_ready;
};

// Steps from "build the application" to the loop's end; returns the loop's exit code (0 after the
// last window closed). Throws FatalError for every fatal path. Main thread only.
int run_application(shell::ApplicationBuilder&& builder, ApplicationContext context, const RunHooks& hooks);

}  // namespace velomarch::windows
