#include "platform/chromium/chromium_page.hpp"

#include <fstream>
#include <iostream>

#include "bridge/injected_scripts.hpp"
#include "embedded/page_webview_ipc.hpp"
#include "embedded/page_webview_stand_in.hpp"
#include "platform/chromium/base64.hpp"
#include "platform/chromium/devtools_json.hpp"

namespace velomarch::chromium {
namespace {

// A console argument as a person would read it.
std::string describe(const json::object& remote) {
  if (const auto* value = remote.if_contains("value")) {
    return value->is_string() ? std::string(value->as_string()) : json::serialize(*value);
  }
  if (auto text = text_of(remote, "unserializableValue"); !text.empty()) return text;
  if (auto text = text_of(remote, "description"); !text.empty()) return text;
  return text_of(remote, "type");
}

std::string exception_text(const json::object& details) {
  const auto& exception = object_of(details, "exception");
  if (auto text = text_of(exception, "description"); !text.empty()) return text;
  if (const auto* value = exception.if_contains("value")) return json::serialize(*value);
  return text_of(details, "text");
}
}  // namespace

ChromiumPage::ChromiumPage(std::shared_ptr<DevToolsClient> client, TaskLoop& loop, std::string target_id,
                           std::string session_id)
    : client_(std::move(client)),
      loop_(loop),
      target_id_(std::move(target_id)),
      session_id_(std::move(session_id)),
      frames_(target_id_, kCursorWorld) {}

void ChromiumPage::setup(const PageSettings& settings, bool headless, SessionRegistrar sessions) {
  sessions_ = std::move(sessions);
  auto& c = *client_;
  const std::string& s = session_id_;
  std::vector<std::future<CommandReply>> steps;
  // Order matters: without Page.enable the document scripts never run, without Runtime.enable
  // the binding is not installed in new documents.
  steps.push_back(c.call("Page.enable", {}, s));
  steps.push_back(c.call("Runtime.enable", {}, s));
  steps.push_back(c.call("Runtime.addBinding", {{"name", kMessageBinding}}, s));
  steps.push_back(
      c.call("Page.addScriptToEvaluateOnNewDocument", {{"source", std::string(embedded::page_webview_stand_in)}}, s));
  steps.push_back(c.call("Page.addScriptToEvaluateOnNewDocument",
                         {{"source", bridge::top_level_only(std::string(embedded::page_webview_ipc))}}, s));
  steps.push_back(c.call("Page.addScriptToEvaluateOnNewDocument",
                         {{"source", std::string(kCursorTracker)}, {"worldName", kCursorWorld}}, s));
  steps.push_back(c.call("Emulation.setUserAgentOverride", {{"userAgent", settings.user_agent}}, s));
  const char* scheme = settings.color_scheme == ColorScheme::Dark ? "dark" : "light";
  steps.push_back(c.call("Emulation.setEmulatedMedia",
                         {{"features", json::array{json::object{{"name", "prefers-color-scheme"}, {"value", scheme}}}}},
                         s));
  if (headless) {
    steps.push_back(c.call(
        "Emulation.setDeviceMetricsOverride",
        {{"width", settings.width}, {"height", settings.height}, {"deviceScaleFactor", 1}, {"mobile", false}}, s));
  }
  // Service workers are held at their start until their requests are intercepted like the page's:
  // their script and everything they fetch must come from where the page's own files come from.
  if (sessions_) {
    steps.push_back(c.call("Target.setAutoAttach",
                           {{"autoAttach", true},
                            {"waitForDebuggerOnStart", true},
                            {"flatten", true},
                            {"filter", json::array{json::object{{"type", "service_worker"}, {"exclude", false}},
                                                   json::object{{"exclude", true}}}}},
                           s));
  }
  for (auto& step : steps) {
    const CommandReply reply = step.get();
    if (!reply.ok()) throw std::runtime_error("page set-up failed: " + reply.error);
  }
}

void ChromiumPage::add_document_script(const std::string& source) {
  client_->send("Page.addScriptToEvaluateOnNewDocument", {{"source", bridge::top_level_only(source)}}, session_id_);
}

void ChromiumPage::intercept(const std::string& url_pattern, RequestHandler handler) {
  router_.add(url_pattern, std::move(handler));
  enable_interception();
}

void ChromiumPage::enable_interception() {
  client_->send("Fetch.enable", router_.fetch_patterns(), session_id_);
  for (const auto& worker : worker_sessions_) client_->send("Fetch.enable", router_.fetch_patterns(), worker);
}

void ChromiumPage::on_worker_attached(const json::object& params) {
  const std::string worker = text_of(params, "sessionId");
  if (worker.empty()) return;
  const auto* waiting = params.if_contains("waitingForDebugger");
  // A worker may be gone again before these arrive; that is no failure worth a line.
  const auto ignore = [](const CommandReply&) {};
  if (text_of(object_of(params, "targetInfo"), "type") == "service_worker" && sessions_) {
    sessions_(worker, true);
    worker_sessions_.push_back(worker);
    if (!router_.empty()) client_->call("Fetch.enable", router_.fetch_patterns(), worker, ignore);
  }
  if (waiting && waiting->is_bool() && waiting->get_bool())
    client_->call("Runtime.runIfWaitingForDebugger", {}, worker, ignore);
}

void ChromiumPage::on_worker_event(const DevToolsEvent& event) {
  if (event.method == "Fetch.requestPaused") {
    on_request_paused(event.params, event.session_id);
  } else if (event.method == "Inspector.detached") {
    std::erase(worker_sessions_, event.session_id);
    if (sessions_) sessions_(event.session_id, false);
  }
}

void ChromiumPage::navigate(const std::string& url) {
  // A failed navigation shows Chromium's error page; whoever reads the console hears why.
  std::weak_ptr<ChromiumPage> weak = weak_from_this();
  TaskLoop* loop = &loop_;
  client_->call("Page.navigate", {{"url", url}}, session_id_, [weak, loop, url](CommandReply reply) {
    std::string failure = reply.ok() ? text_of(reply.result, "errorText") : reply.error;
    if (failure.empty()) return;
    loop->post([weak, url, failure = std::move(failure)] {
      auto page = weak.lock();
      if (page && page->console_handler_)
        page->console_handler_({"error", "navigation to " + url + " failed: " + failure});
    });
  });
}

void ChromiumPage::reload() { client_->send("Page.reload", {}, session_id_); }

const std::string& ChromiumPage::url() const { return frames_.url(); }

void ChromiumPage::close() {
  if (closed_) return;
  client_->send("Target.closeTarget", {{"targetId", target_id_}});
}

namespace {
Evaluation evaluation_of(const CommandReply& reply) {
  Evaluation evaluation;
  if (!reply.ok()) {
    evaluation.error = reply.error;
  } else if (const auto* details = reply.result.if_contains("exceptionDetails"); details && details->is_object()) {
    evaluation.error = exception_text(details->as_object());
  } else {
    evaluation.ok = true;
    const auto& result = object_of(reply.result, "result");
    const auto* value = result.if_contains("value");
    evaluation.json = value ? json::serialize(*value) : "null";
  }
  return evaluation;
}
}  // namespace

CommandReply ChromiumPage::command_blocking(std::string_view method, json::object params, bool in_session) const {
  return client_->call(method, std::move(params), in_session ? std::string_view(session_id_) : std::string_view())
      .get();
}

Evaluation ChromiumPage::evaluate_blocking(const std::string& expression) const {
  return evaluation_of(command_blocking("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}}));
}

shell::PhysicalSize ChromiumPage::viewport_size() const {
  const Evaluation e =
      evaluate_blocking("[Math.round(innerWidth * devicePixelRatio), Math.round(innerHeight * devicePixelRatio)]");
  if (!e.ok) return {};
  json::error_code ec;
  const json::value v = json::parse(e.json, ec);
  if (ec || !v.is_array() || v.as_array().size() != 2 || !v.as_array()[0].is_number() || !v.as_array()[1].is_number())
    return {};
  const auto dimension = [](const json::value& n) {
    const double d = n.to_number<double>();
    return d > 0 ? static_cast<std::uint32_t>(d) : 0u;
  };
  return {dimension(v.as_array()[0]), dimension(v.as_array()[1])};
}

shell::PhysicalPosition ChromiumPage::cursor_position() const {
  const std::int64_t cursor_context = frames_.cursor_context();
  if (!cursor_context) return {};
  const Evaluation e = evaluation_of(command_blocking(
      "Runtime.evaluate", {{"expression", "cursor()"}, {"contextId", cursor_context}, {"returnByValue", true}}));
  if (!e.ok) return {};
  json::error_code ec;
  const json::value v = json::parse(e.json, ec);
  if (ec || !v.is_array() || v.as_array().size() != 2 || !v.as_array()[0].is_number() || !v.as_array()[1].is_number())
    return {};
  return {static_cast<std::int32_t>(v.as_array()[0].to_number<double>()),
          static_cast<std::int32_t>(v.as_array()[1].to_number<double>())};
}

void ChromiumPage::evaluate(const std::string& script, EvaluationHandler done, bool await_promise) {
  json::object params{{"expression", script}, {"returnByValue", true}, {"awaitPromise", await_promise}};
  if (!done) {
    client_->call("Runtime.evaluate", std::move(params), session_id_, [](const CommandReply&) {});
    return;
  }
  TaskLoop* loop = &loop_;
  client_->call(
      "Runtime.evaluate", std::move(params), session_id_, [loop, done = std::move(done)](CommandReply reply) mutable {
        Evaluation evaluation = evaluation_of(reply);
        loop->post(
            [done = std::move(done), evaluation = std::move(evaluation)]() mutable { done(std::move(evaluation)); });
      });
}

void ChromiumPage::evaluate_in_document(std::uint64_t document, shell::ScriptMaker make) {
  std::weak_ptr<ChromiumPage> weak = weak_from_this();
  loop_.post([weak, document, make = std::move(make)]() mutable {
    auto page = weak.lock();
    if (!page || page->frames_.document() != document) return;
    json::object params{{"expression", make()}, {"returnByValue", true}};
    // A context that is gone makes Chromium refuse the evaluation, which is what is wanted.
    if (auto context = page->frames_.document_context()) params["contextId"] = *context;
    page->client_->call("Runtime.evaluate", std::move(params), page->session_id_, [](const CommandReply&) {});
  });
}

Evaluation ChromiumPage::evaluate_and_wait(const std::string& script, bool await_promise,
                                           std::chrono::milliseconds limit) {
  auto result = std::make_shared<std::optional<Evaluation>>();
  evaluate(
      script, [result](Evaluation e) { *result = std::move(e); }, await_promise);
  if (!loop_.run_until([&] { return result->has_value(); }, limit)) {
    return {false, {}, "the evaluation did not finish"};
  }
  return std::move(**result);
}

bool ChromiumPage::save_screenshot(const std::filesystem::path& file, std::string& error) {
  const CommandReply reply = client_->call("Page.captureScreenshot", {{"format", "png"}}, session_id_).get();
  if (!reply.ok()) {
    error = reply.error;
    return false;
  }
  const auto bytes = base64_decode(text_of(reply.result, "data"));
  std::ofstream out(file, std::ios::binary);
  if (!bytes || !out.write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()))) {
    error = "cannot write " + file.string();
    return false;
  }
  return true;
}

void ChromiumPage::handle_event(const DevToolsEvent& event) {
  // Nothing a page does may end the host.
  try {
    if (!event.session_id.empty() && event.session_id != session_id_) {
      on_worker_event(event);
      return;
    }
    dispatch_event(event);
  } catch (const std::exception& e) {
    std::cerr << "velomarch-devhost: " << event.method << ": " << e.what() << "\n";
  }
}

void ChromiumPage::dispatch_event(const DevToolsEvent& event) {
  const auto& p = event.params;
  const std::string& m = event.method;
  if (m == "Fetch.requestPaused") {
    on_request_paused(p, session_id_);
  } else if (m == "Runtime.bindingCalled") {
    on_binding_called(p);
  } else if (m == "Runtime.consoleAPICalled") {
    on_console_called(p);
  } else if (m == "Runtime.exceptionThrown") {
    on_exception(p);
  } else if (frames_.handle(m, p)) {
    return;
  } else if (m == "Page.loadEventFired") {
    if (load_handler_) load_handler_();
  } else if (m == "Page.javascriptDialogOpening") {
    // A dialog would stop the page for good in a window nobody can click; it is accepted and shown
    // on the console instead.
    if (console_handler_) console_handler_({"dialog", text_of(p, "type") + ": " + text_of(p, "message")});
    client_->send("Page.handleJavaScriptDialog", {{"accept", true}}, session_id_);
  } else if (m == "Target.attachedToTarget") {
    on_worker_attached(p);
  } else if (m == "Target.detachedFromTarget" && text_of(p, "sessionId") != session_id_ &&
             !text_of(p, "sessionId").empty()) {
    // One of the page's workers went; the page stays.
    const std::string worker = text_of(p, "sessionId");
    std::erase(worker_sessions_, worker);
    if (sessions_) sessions_(worker, false);
  } else if (m == "Inspector.detached" || m == "Target.detachedFromTarget") {
    mark_closed();
  }
}

void ChromiumPage::mark_closed() {
  if (closed_) return;
  closed_ = true;
  if (closed_handler_) closed_handler_();
}

void ChromiumPage::on_request_paused(const json::object& params, const std::string& session_id) {
  InterceptResponder responder(client_, session_id, text_of(params, "requestId"));
  router_.route(read_paused_request(params, session_id != session_id_), std::move(responder));
}

void ChromiumPage::on_binding_called(const json::object& params) {
  if (text_of(params, "name") != kMessageBinding || !message_handler_) return;
  std::int64_t context_id = 0;
  if (const auto* id = params.if_contains("executionContextId")) context_id = id->to_number<std::int64_t>();
  message_handler_(text_of(params, "payload"), frames_.sender_url(context_id));
}

void ChromiumPage::on_console_called(const json::object& params) {
  if (!console_handler_) return;
  std::string text;
  if (const auto* args = params.if_contains("args"); args && args->is_array()) {
    for (const auto& arg : args->as_array()) {
      if (!text.empty()) text += ' ';
      if (arg.is_object()) text += describe(arg.as_object());
    }
  }
  console_handler_({text_of(params, "type"), std::move(text)});
}

void ChromiumPage::on_exception(const json::object& params) {
  if (!console_handler_) return;
  console_handler_({"exception", "Uncaught " + exception_text(object_of(params, "exceptionDetails"))});
}

}  // namespace velomarch::chromium
