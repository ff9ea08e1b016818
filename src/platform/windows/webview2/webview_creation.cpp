/*
 * Creates the WebView2 webview for a host window. It checks for the runtime, gets or creates an
 * environment keyed by data folder and options, creates a controller in the window, applies
 * settings, and wraps the result in a WebView2Webview tied to the window's lifetime. Every wait
 * for a runtime completion pumps the thread's messages through wait_dispatching and stops early if
 * the host window is destroyed. Failed attempts are retried with a fresh environment when
 * after_creation_failure allows it. After a browser process exit, recreate repeats the same path
 * and hands the new controller to the existing webview through adopt().
 */
#include "platform/windows/webview2/webview_creation.hpp"

#include <map>
#include <optional>

#include "embedded/page_webview_ipc.hpp"
#include "platform/windows/webview2/accelerator_keys.hpp"
#include "platform/windows/webview2/com_handler.hpp"
#include "platform/windows/webview2/controller_setup.hpp"
#include "platform/windows/webview2/creation_failure.hpp"
#include "platform/windows/webview2/data_folder.hpp"
#include "platform/windows/webview2/environment_key.hpp"
#include "platform/windows/webview2/environment_options.hpp"
#include "platform/windows/webview2/hresult.hpp"
#include "platform/windows/webview2/loader.hpp"
#include "platform/windows/webview2/missing_runtime_dialog.hpp"
#include "platform/windows/webview2/user_language.hpp"
#include "platform/windows/webview2/webview2_webview.hpp"
#include "platform/windows/webview2/webview_settings.hpp"
#include "platform/windows/webview2/window_integration.hpp"
#include "platform/windows/win32/window_theme.hpp"

namespace velomarch::webview2 {
namespace {

using EnvironmentCreated = ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler;
using ControllerCreated = ICoreWebView2CreateCoreWebView2ControllerCompletedHandler;

Error failed(std::string_view what) { return Error{"failed to create webview: " + std::string(what)}; }

// One environment per data folder and options, shared by the webviews that use it and released with the last.
std::map<std::wstring, std::weak_ptr<const ComPtr<ICoreWebView2Environment>>>& environments() {
  // Entries are weak, so the map never keeps an environment alive, and an expired entry is
  // overwritten by the next creation for its key.
  static std::map<std::wstring, std::weak_ptr<const ComPtr<ICoreWebView2Environment>>> all;
  return all;
}

// Filled by a completion handler, which may run after its waiter has given up.
template <class T>
struct Completion {
  bool done = false;
  bool abandoned = false;  // the waiter has given up: the window is gone
  // Stays E_PENDING until the handler runs.
  HRESULT result = E_PENDING;
  ComPtr<T> value;
};

enum class Wait { Done, WindowGone, LoopEnded };

// Pumps messages until `done`, or until the window the webview is made for is gone.
Wait wait_for(const std::function<bool()>& done, HWND host) {
  // The window is checked before done each time, so a destroyed window ends the wait even if the
  // completion never arrives.
  const bool finished = wait_dispatching([&] { return !IsWindow(host) || done(); });
  // A lost window wins over a completion that arrived at the same time.
  if (!IsWindow(host)) return Wait::WindowGone;
  return finished ? Wait::Done : Wait::LoopEnded;
}

// One try at an environment (unless a shared one may serve) and a controller in `host`.
struct Attempt {
  SharedEnvironment environment;
  ComPtr<ICoreWebView2Controller> controller;
  std::optional<HresultError> failure;
  Wait wait = Wait::Done;
};

Attempt attempt_creation(const std::wstring& folder, const WindowRecord& record, HWND host, bool fresh) {
  Attempt out;
  // The key covers the folder and the option values, which include the user's UI language, so
  // different options get separate environments.
  auto values = environment_option_values(record, user_default_ui_language());
  const std::wstring key = environment_key(folder, values);
  // fresh skips the shared map, so a retry or a recreation after a browser exit does not reuse the
  // environment that failed.
  if (!fresh)
    if (auto it = environments().find(key); it != environments().end()) out.environment = it->second.lock();
  if (!out.environment) {
    auto options = make_environment_options(std::move(values));
    auto state = std::make_shared<Completion<ICoreWebView2Environment>>();
    const HRESULT hr = create_environment(
        folder, options.get(), make_handler<EnvironmentCreated>([state](HRESULT r, ICoreWebView2Environment* e) {
                                 state->result = r;
                                 state->value = ComPtr<ICoreWebView2Environment>::retain(e);
                                 state->done = true;
                                 return S_OK;
                               }).get());
    // A failed call, an unfinished wait and a failed completion each end the attempt with their
    // own outcome.
    if ((out.failure = check_hr(hr, "CreateCoreWebView2EnvironmentWithOptions"))) return out;
    if ((out.wait = wait_for([&] { return state->done; }, host)) != Wait::Done) return out;
    if ((out.failure = check_hr(state->result, "CreateCoreWebView2EnvironmentWithOptions"))) return out;
    if (!state->value) {
      out.failure = HresultError{E_POINTER, "the runtime returned no environment"};
      return out;
    }
    out.environment = std::make_shared<const ComPtr<ICoreWebView2Environment>>(std::move(state->value));
    // Only an environment that was made successfully is stored, replacing any earlier entry for
    // the key.
    environments()[key] = out.environment;
  }

  ICoreWebView2Environment* environment = out.environment->get();
  auto state = std::make_shared<Completion<ICoreWebView2Controller>>();
  auto handler = make_handler<ControllerCreated>([state](HRESULT r, ICoreWebView2Controller* c) {
    // A controller that still arrives has no window to live in.
    if (state->abandoned && c) c->Close();
    state->result = r;
    state->value = ComPtr<ICoreWebView2Controller>::retain(c);
    state->done = true;
    return S_OK;
  });
  HRESULT hr;
  // Controller options need ICoreWebView2Environment10. Runtimes without it, or a failed options
  // creation, fall back to the plain call.
  auto env10 = ComPtr<ICoreWebView2Environment>::retain(environment).query<ICoreWebView2Environment10>();
  ComPtr<ICoreWebView2ControllerOptions> options;
  if (env10 && !check_hr(env10->CreateCoreWebView2ControllerOptions(options.put()), "CreateCoreWebView2ControllerOptions") && options) {
    // An options setup failure ends the attempt before any controller is requested.
    if ((out.failure = configure_controller_options(options.get(), record))) return out;
    hr = env10->CreateCoreWebView2ControllerWithOptions(host, options.get(), handler.get());
  } else {
    hr = environment->CreateCoreWebView2Controller(host, handler.get());
  }
  if ((out.failure = check_hr(hr, "CreateCoreWebView2Controller"))) return out;
  if ((out.wait = wait_for([&] { return state->done; }, host)) != Wait::Done) {
    // Marked so a controller that arrives later closes itself; one already delivered during the
    // wait is closed here.
    state->abandoned = true;
    if (state->value) state->value->Close();
    return out;
  }
  if ((out.failure = check_hr(state->result, "CreateCoreWebView2Controller"))) return out;
  if (!state->value) {
    out.failure = HresultError{E_POINTER, "the runtime returned no controller"};
    return out;
  }
  out.controller = std::move(state->value);
  return out;
}

struct Created {
  SharedEnvironment environment;
  ComPtr<ICoreWebView2Controller> controller;
};

// Environment and controller, tried again with a fresh environment where that may help. Nothing
// when the window was closed meanwhile.
Result<std::optional<Created>> create_controller(const CreationSeams& seams, const std::wstring& folder,
                                                 const WindowRecord& record, HWND host, bool fresh) {
  // The first attempt may use a shared environment unless fresh is set; every later attempt makes
  // a new one.
  for (int attempt = 1;; ++attempt) {
    Attempt a = attempt_creation(folder, record, host, fresh || attempt > 1);
    if (a.controller) return std::optional<Created>(Created{std::move(a.environment), std::move(a.controller)});
    // An ended loop is never retried.
    if (a.wait == Wait::LoopEnded) return failed("the event loop ended while the webview was created");
    // A missing controller with no recorded failure counts as E_FAIL.
    const HRESULT code = a.failure ? a.failure->code : E_FAIL;
    // The window counts as gone if the wait saw it go or it has been destroyed since.
    switch (after_creation_failure(code, a.wait == Wait::WindowGone || !IsWindow(host), attempt)) {
      case CreationOutcome::Retry:
        continue;
      case CreationOutcome::WindowGone:
        // An empty optional means no webview and no error.
        return std::optional<Created>();
      case CreationOutcome::MissingRuntime:
        seams.show_missing_runtime();
        return Error{std::string(kRuntimeMissingText)};
      case CreationOutcome::Fatal:
        return failed(a.failure ? a.failure->text : "unknown failure");
    }
  }
}

// The controller- and webview-level settings that hold before the first navigation.
std::optional<Error> configure(windows::Win32EventLoop& loop, windows::Win32Window& window, const WindowRecord& record,
                               ICoreWebView2Controller* controller) {
  ComPtr<ICoreWebView2> core;
  controller->get_CoreWebView2(core.put());
  if (!core) return failed("the controller has no webview");
  ComPtr<ICoreWebView2Settings> settings;
  if (auto e = check_hr(core->get_Settings(settings.put()), "ICoreWebView2::get_Settings")) return failed(e->text);
  if (auto e = apply_webview_settings(settings.get(), webview_settings_values(record))) return failed(e->text);
  if (auto e = apply_preferred_color_scheme(core.get(), window.theme())) return failed(e->text);
  if (auto e = apply_external_drop(controller, record)) return failed(e->text);
  // Accelerator keys are forwarded to the host window through the loop; this step has no failure
  // to report.
  forward_accelerator_keys(controller, window.host(), loop);
  return std::nullopt;
}

enum class Settled { Yes, WindowGone, Failed };

// The first navigation waits for the document scripts' completions; a failed one fails the start.
Settled wait_for_scripts(WebView2Webview& webview, HWND host) {
  const Wait wait = wait_for([&] { return webview.scripts_settled(); }, host);
  if (wait == Wait::WindowGone) return Settled::WindowGone;
  // An ended loop and a failed script both count as Failed.
  if (wait == Wait::LoopEnded || webview.script_failure()) return Settled::Failed;
  return Settled::Yes;
}

std::string script_failure_text(const WebView2Webview& webview) {
  // With no script failure recorded, the only way here is an ended loop.
  return webview.script_failure() ? *webview.script_failure() : "the event loop ended while the scripts were added";
}

// After the browser process exited: a fresh environment and controller for the same window, and
// the first address again; failing that, the same end as a failed start.
void recreate(windows::Win32EventLoop& loop, const CreationSeams& seams, shell::Application& app,
              const WindowRecord& record, const std::weak_ptr<WebView2Webview>& weak, int exits) {
  // recreate returns nothing, so its errors are raised on the loop as fatal instead.
  auto fatal = [&loop](const std::string& text) {
    loop.raise_fatal(std::make_exception_ptr(windows::FatalError("Failed to setup app: " + text)));
  };
  // More exits than kCreationAttempts, counted since the last document-created notice, end the
  // app.
  if (exits > kCreationAttempts) return fatal(failed("the browser process keeps exiting").message);
  auto window = std::dynamic_pointer_cast<windows::Win32Window>(app.windows().find(record.label));
  if (!window || !IsWindow(window->host())) return;  // gone with its webview
  const HWND host = window->host();
  const std::wstring folder = webview_data_folder(record, app.context().config.identifier, local_app_data_folder);
  // Always a fresh environment, since the old one belonged to the exited browser process.
  auto created = create_controller(seams, folder, record, host, true);
  if (!created) return fatal(created.error());
  if (!created.value()) return;  // the user closed the window meanwhile
  ComPtr<ICoreWebView2Controller> controller = created.value()->controller;
  if (auto e = configure(loop, *window, record, controller.get())) {
    // The new controller is closed before the fatal error is raised.
    controller->Close();
    return fatal(e->message);
  }
  auto webview = weak.lock();
  // The webview was destroyed during the waits, so the controller has no owner and is closed.
  if (!webview) {
    controller->Close();
    return;
  }
  webview->adopt(created.value()->environment, controller);
  // Sized to the window before the wait, so the reopened page fills it.
  fit_to_window(*webview, *window);
  // Only a failed script or an ended loop is fatal here; a window closed during the wait is not.
  if (wait_for_scripts(*webview, host) == Settled::Failed) fatal(failed(script_failure_text(*webview)).message);
}

Result<std::shared_ptr<shell::Webview>> create(windows::Win32EventLoop& loop, const CreationSeams& seams,
                                               shell::Application& app, windows::Win32Window& window,
                                               const WindowRecord& record) {
  // Checked before any creation is attempted; a missing runtime shows the dialog and ends with its
  // text.
  if (!seams.runtime_installed()) {
    seams.show_missing_runtime();
    return Error{std::string(kRuntimeMissingText)};
  }
  // A window closed before its webview exists just ends: no webview, and no fatal error.
  const std::shared_ptr<shell::Webview> none;
  const HWND host = window.host();
  const std::wstring folder = webview_data_folder(record, app.context().config.identifier, local_app_data_folder);
  auto created = create_controller(seams, folder, record, host, false);
  if (!created) return Error{created.error()};
  if (!created.value()) return none;
  auto [environment, controller] = std::move(*created.value());
  if (auto e = configure(loop, window, record, controller.get())) return *e;

  auto webview =
      WebView2Webview::create(record.label, record.label, loop, environment, controller, record.use_https_scheme);
  follow_window(webview, window);
  // The controller goes while its window and the browser's windows in it are still there.
  window.on_destroying([weak = std::weak_ptr(webview)] {
    // Closes the controller only if the webview still exists.
    if (auto w = weak.lock()) w->close();
  });
  // seams and record are copied and the loop and app are held by reference, since the callback
  // runs later, after a browser exit.
  webview->on_browser_exited([&loop, seams, &app, record](std::weak_ptr<WebView2Webview> weak, int exits) {
    recreate(loop, seams, app, record, weak, exits);
  });

  // The page global `ipc` comes before every script of the bridge.
  webview->add_document_script(std::string(embedded::page_webview_ipc));
  return std::shared_ptr<shell::Webview>(webview);
}

}  // namespace

// Runs a nested message loop on this thread until done() holds. It returns false when WM_QUIT ends
// the queue or GetMessageW fails.
bool wait_dispatching(const std::function<bool()>& done) {
  MSG msg;
  while (!done()) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // the loop still has to see it
      return false;
    }
    // -1 is a GetMessageW error; the wait ends without putting anything back in the queue.
    if (got == -1) return false;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return true;
}

// The webview itself defers the navigation until its scripts settle; this wait lets a script
// failure fail the start, while a closed window still counts as success.
Status open_first_page(WebView2Webview& webview, HWND host, const Url& address) {
  webview.navigate(address);
  if (wait_for_scripts(webview, host) != Settled::Failed) return {};
  return failed(script_failure_text(webview));
}

WebviewFactory webview_factory(windows::Win32EventLoop& loop, CreationSeams seams) {
  // Seams left empty get the real runtime check and dialog, so callers can supply either one.
  if (!seams.runtime_installed) seams.runtime_installed = [] { return runtime_installed(); };
  if (!seams.show_missing_runtime) seams.show_missing_runtime = [] { show_missing_runtime_dialog(); };
  // The factory holds the loop by reference and must not outlive it.
  return [&loop, seams](shell::Application& app, windows::Win32Window& window, const WindowRecord& record) {
    return create(loop, seams, app, window, record);
  };
}

}  // namespace velomarch::webview2
