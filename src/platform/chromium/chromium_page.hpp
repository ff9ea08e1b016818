#pragma once
// One page (a DevTools target) of the host's Chromium, set up the way the product's webview is:
// scripts at document creation, intercepted custom-scheme hosts, a message channel that reports
// the sending document, script evaluation, a fixed user agent and colour scheme.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/thread_affinity.hpp"
#include "platform/chromium/devtools_client.hpp"
#include "platform/chromium/frame_tracker.hpp"
#include "platform/chromium/intercepted_request.hpp"
#include "platform/chromium/request_router.hpp"
#include "platform/chromium/task_loop.hpp"
#include "shell/geometry.hpp"
#include "shell/webview.hpp"

namespace velomarch::chromium {

enum class ColorScheme { Light, Dark };

struct PageSettings {
  std::string user_agent = "VeloMarch-App";
  ColorScheme color_scheme = ColorScheme::Light;
  int width = 1024;  // client area, CSS pixels
  int height = 768;
};

// An evaluation's outcome: the value as JSON text, or the text of what stopped it.
struct Evaluation {
  bool ok = false;
  std::string json;  // "null" when the value has no JSON form
  std::string error;
};

struct ConsoleEntry {
  std::string level;  // "log", "warning", "error", ... or "exception"
  std::string text;
};

// Every handler runs on the loop thread.
using MessageHandler = std::function<void(std::string text, std::string sender_url)>;
using ConsoleHandler = std::function<void(const ConsoleEntry&)>;
using EvaluationHandler = std::function<void(Evaluation)>;

class ChromiumPage : public std::enable_shared_from_this<ChromiumPage> {
 public:
  // Made by ChromiumBrowser::open_page.
  ChromiumPage(std::shared_ptr<DevToolsClient> client, TaskLoop& loop, std::string target_id, std::string session_id);

  const std::string& session_id() const { return session_id_; }
  const std::string& target_id() const { return target_id_; }

  // Before the first navigation. Scripts run in the order added, in top-level documents only.
  VELOMARCH_LOOP_THREAD void add_document_script(const std::string& source);
  // `url_pattern` uses * for any run of characters, e.g. "http://ipc.localhost/*"; the first
  // pattern that matches a request takes it.
  VELOMARCH_LOOP_THREAD void intercept(const std::string& url_pattern, RequestHandler handler);
  // Requests paused again with their response (forwarded with `pause_response`); without a handler
  // the response goes on to the page.
  VELOMARCH_LOOP_THREAD void on_response(RequestHandler handler) { router_.on_response(std::move(handler)); }
  VELOMARCH_LOOP_THREAD void on_message(MessageHandler handler) { message_handler_ = std::move(handler); }
  VELOMARCH_LOOP_THREAD void on_console(ConsoleHandler handler) { console_handler_ = std::move(handler); }
  VELOMARCH_LOOP_THREAD void on_load(std::function<void()> handler) { load_handler_ = std::move(handler); }
  VELOMARCH_LOOP_THREAD void on_closed(std::function<void()> handler) { closed_handler_ = std::move(handler); }
  // Documents of the top-level frame, counted from 1 by their commits.
  VELOMARCH_LOOP_THREAD std::uint64_t document() const { return frames_.document(); }
  VELOMARCH_LOOP_THREAD void on_document_created(std::function<void(std::uint64_t)> handler) {
    frames_.on_document_created(std::move(handler));
  }
  // Sees every intercepted request before it is routed (tests and diagnostics).
  VELOMARCH_LOOP_THREAD void observe_requests(std::function<void(const InterceptedRequest&)> observer) {
    router_.observe(std::move(observer));
  }

  VELOMARCH_LOOP_THREAD void navigate(const std::string& url);
  VELOMARCH_LOOP_THREAD void reload();
  VELOMARCH_LOOP_THREAD const std::string& url() const;
  VELOMARCH_LOOP_THREAD bool closed() const { return closed_; }
  VELOMARCH_LOOP_THREAD void close();

  // `done` (optional) runs on the loop thread. With `await_promise`, a promise that the script
  // gives is waited for and its value reported.
  VELOMARCH_ANY_THREAD void evaluate(const std::string& script, EvaluationHandler done = {},
                                     bool await_promise = false);
  // Evaluates only in `document`, and there only in its own script context, so a script cannot
  // land in the document that replaced it even when the two cross in flight.
  VELOMARCH_ANY_THREAD void evaluate_in_document(std::uint64_t document, shell::ScriptMaker make);
  // Runs the loop until the evaluation is done (or the limit passes).
  VELOMARCH_LOOP_THREAD Evaluation evaluate_and_wait(const std::string& script, bool await_promise = true,
                                                     std::chrono::milliseconds limit = std::chrono::seconds(30));
  // Wait for the answer without running the loop meanwhile, for quick queries whose answer needs
  // nothing from the loop. `in_session` false sends a browser-wide command.
  VELOMARCH_ANY_THREAD Evaluation evaluate_blocking(const std::string& expression) const;
  VELOMARCH_ANY_THREAD CommandReply command_blocking(std::string_view method, json::object params,
                                                     bool in_session = true) const;
  // The page's viewport, physical pixels; 0 x 0 when the page cannot be asked.
  VELOMARCH_LOOP_THREAD shell::PhysicalSize viewport_size() const;
  // Where the mouse was last seen over the page, physical screen pixels; 0,0 before it moved.
  VELOMARCH_LOOP_THREAD shell::PhysicalPosition cursor_position() const;
  // False with the reason in `error` when the capture failed.
  VELOMARCH_LOOP_THREAD bool save_screenshot(const std::filesystem::path& file, std::string& error);

  // Called by the browser for every event of this page's session.
  VELOMARCH_LOOP_THREAD void handle_event(const DevToolsEvent& event);
  // Called by the browser right after attaching, before anything else is sent to the page.
  // `sessions` is told of the page's service workers as they come and go, so that their events
  // reach the page too.
  using SessionRegistrar = std::function<void(const std::string& session_id, bool attached)>;
  VELOMARCH_LOOP_THREAD void setup(const PageSettings& settings, bool headless, SessionRegistrar sessions = {});

 private:
  void dispatch_event(const DevToolsEvent& event);
  void enable_interception();
  void on_worker_attached(const json::object& params);
  void on_worker_event(const DevToolsEvent& event);
  void on_request_paused(const json::object& params, const std::string& session_id);
  void on_binding_called(const json::object& params);
  void on_console_called(const json::object& params);
  void on_exception(const json::object& params);
  void mark_closed();

  std::shared_ptr<DevToolsClient> client_;
  TaskLoop& loop_;
  std::string target_id_;
  std::string session_id_;

  RequestRouter router_;
  FrameTracker frames_;
  MessageHandler message_handler_;
  ConsoleHandler console_handler_;
  std::function<void()> load_handler_;
  std::function<void()> closed_handler_;
  bool closed_ = false;
  SessionRegistrar sessions_;
  std::vector<std::string> worker_sessions_;  // the page's service workers
};

// A world of its own, out of the page's reach, that watches the mouse: browsers tell pages where
// the cursor is only through mouse events.
inline constexpr char kCursorWorld[] = "velomarch-devhost-cursor";
inline constexpr std::string_view kCursorTracker =
    "let at = [0, 0];"
    "addEventListener('mousemove', (e) => { at = [e.screenX * devicePixelRatio, e.screenY * devicePixelRatio]; },"
    " true);"
    "globalThis.cursor = () => at.map(Math.round);";

// The binding the stand-in for chrome.webview.postMessage calls; hidden from pages once taken.
inline constexpr std::string_view kMessageBinding = "__velomarchDevhostPost";

}  // namespace velomarch::chromium
