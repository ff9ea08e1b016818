#include "platform/chromium/chromium_page.hpp"

#include <fstream>
#include <iostream>

#include "bridge/injected_scripts.hpp"
#include "embedded/page_webview_ipc.hpp"
#include "embedded/page_webview_stand_in.hpp"
#include "platform/chromium/base64.hpp"

namespace velomarch::chromium {
namespace {

std::string text_of(const json::object& object, std::string_view key) {
  const auto* v = object.if_contains(key);
  return v && v->is_string() ? std::string(v->as_string()) : std::string();
}

const json::object& object_of(const json::object& object, std::string_view key) {
  static const json::object empty;
  const auto* v = object.if_contains(key);
  return v && v->is_object() ? v->as_object() : empty;
}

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

// Top-level documents only, as the product's webview marks its scripts.
}  // namespace

ChromiumPage::ChromiumPage(std::shared_ptr<DevToolsClient> client, TaskLoop& loop, std::string target_id,
                           std::string session_id)
    : client_(std::move(client)), loop_(loop), target_id_(std::move(target_id)), session_id_(std::move(session_id)) {}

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
  auto pattern = GlobPattern::compile(url_pattern);
  if (!pattern) throw std::invalid_argument("bad interception pattern: " + url_pattern);
  routes_.push_back({std::move(*pattern), url_pattern, std::move(handler)});
  enable_interception();
}

json::object ChromiumPage::interception_patterns() const {
  json::array patterns;
  for (const auto& route : routes_) {
    patterns.push_back(json::object{{"urlPattern", route.url_pattern}, {"requestStage", "Request"}});
  }
  return {{"patterns", std::move(patterns)}};
}

void ChromiumPage::enable_interception() {
  client_->send("Fetch.enable", interception_patterns(), session_id_);
  for (const auto& worker : worker_sessions_) client_->send("Fetch.enable", interception_patterns(), worker);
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
    if (!routes_.empty()) client_->call("Fetch.enable", interception_patterns(), worker, ignore);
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

const std::string& ChromiumPage::url() const {
  static const std::string blank = "about:blank";
  auto it = frame_urls_.find(target_id_);
  return it == frame_urls_.end() ? blank : it->second;
}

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
  if (!cursor_context_) return {};
  const Evaluation e = evaluation_of(command_blocking(
      "Runtime.evaluate", {{"expression", "cursor()"}, {"contextId", cursor_context_}, {"returnByValue", true}}));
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
    if (!page || page->document_ != document) return;
    json::object params{{"expression", make()}, {"returnByValue", true}};
    // A context that is gone makes Chromium refuse the evaluation, which is what is wanted.
    if (page->document_context_) params["contextId"] = *page->document_context_;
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
  } else if (m == "Runtime.executionContextCreated") {
    const auto& context = object_of(p, "context");
    const auto& aux = object_of(context, "auxData");
    if (const auto* id = context.if_contains("id")) {
      const std::int64_t context_id = id->to_number<std::int64_t>();
      context_frames_[context_id] = text_of(aux, "frameId");
      // The page target's id is its main frame's id.
      if (text_of(context, "name") == kCursorWorld && text_of(aux, "frameId") == target_id_)
        cursor_context_ = context_id;
      const auto* is_default = aux.if_contains("isDefault");
      if (text_of(aux, "frameId") == target_id_ && is_default && is_default->is_bool() && is_default->get_bool())
        document_context_ = context_id;
    }
  } else if (m == "Runtime.executionContextDestroyed") {
    if (const auto* id = p.if_contains("executionContextId")) {
      context_frames_.erase(id->to_number<std::int64_t>());
      if (cursor_context_ == id->to_number<std::int64_t>()) cursor_context_ = 0;
    }
  } else if (m == "Runtime.executionContextsCleared") {
    context_frames_.clear();
    cursor_context_ = 0;
  } else if (m == "Page.frameNavigated") {
    const auto& frame = object_of(p, "frame");
    frame_urls_[text_of(frame, "id")] = text_of(frame, "url") + text_of(frame, "urlFragment");
    if (text_of(frame, "id") == target_id_) {
      ++document_;
      document_context_.reset();
      if (document_handler_) document_handler_(document_);
    }
  } else if (m == "Page.navigatedWithinDocument") {
    frame_urls_[text_of(p, "frameId")] = text_of(p, "url");
  } else if (m == "Page.frameDetached") {
    frame_urls_.erase(text_of(p, "frameId"));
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
  const std::string request_id = text_of(params, "requestId");
  const auto& request = object_of(params, "request");
  InterceptResponder responder(client_, session_id, request_id);
  InterceptedRequest intercepted;
  intercepted.method = text_of(request, "method");
  intercepted.url = text_of(request, "url");
  intercepted.resource_type = text_of(params, "resourceType");
  intercepted.from_service_worker = session_id != session_id_;
  if (const auto* status = params.if_contains("responseStatusCode"); status && status->is_number())
    intercepted.response_status = status->to_number<int>();
  intercepted.response_error = text_of(params, "responseErrorReason");
  if (intercepted.response_status != 0 || !intercepted.response_error.empty()) {
    if (response_handler_) {
      response_handler_(std::move(intercepted), std::move(responder));
    } else {
      responder.continue_response();
    }
    return;
  }
  for (const auto& [name, value] : object_of(request, "headers")) {
    if (value.is_string()) intercepted.headers.emplace(std::string(name), std::string(value.as_string()));
  }
  // postData mangles binary bodies; the entries carry them complete.
  if (const auto* entries = request.if_contains("postDataEntries"); entries && entries->is_array()) {
    for (const auto& entry : entries->as_array()) {
      if (!entry.is_object()) continue;
      if (auto bytes = base64_decode(text_of(entry.as_object(), "bytes"))) {
        intercepted.body.insert(intercepted.body.end(), bytes->begin(), bytes->end());
      }
    }
  }
  if (observer_) observer_(intercepted);
  for (const auto& route : routes_) {
    if (route.pattern.matches(intercepted.url)) {
      route.handler(std::move(intercepted), std::move(responder));
      return;
    }
  }
  responder.fail();
}

std::string ChromiumPage::sender_url(std::int64_t context_id) const {
  auto context = context_frames_.find(context_id);
  if (context == context_frames_.end()) return {};
  auto frame = frame_urls_.find(context->second);
  return frame == frame_urls_.end() ? std::string() : frame->second;
}

void ChromiumPage::on_binding_called(const json::object& params) {
  if (text_of(params, "name") != kMessageBinding || !message_handler_) return;
  std::int64_t context_id = 0;
  if (const auto* id = params.if_contains("executionContextId")) context_id = id->to_number<std::int64_t>();
  message_handler_(text_of(params, "payload"), sender_url(context_id));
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
