/*
 * Serves the page's event commands on top of the shared EventBus. Each handler reads its arguments
 * in a fixed order and replies with the first failure. listen evaluates a rendered registry script
 * in the calling webview, and only when that finishes does it record the listener and reply with
 * its id. unlisten and emit go straight to the bus, and set_up connects the bus's close
 * enforcement to a loop timer and the application's windows.
 */
#include "bridge/event_extension.hpp"

#include "bridge/close_request.hpp"
#include "bridge/event_name.hpp"
#include "shell/application.hpp"
#include "shell/script_template.hpp"

namespace velomarch::bridge {
namespace {
// The unregister function is spliced in as raw script text, not as a JSON value.
std::string event_extension_script(const PageScriptTemplates& scripts) {
  shell::TemplateValues values;
  values.raw("unregister_listener_function", std::string(scripts.unregister_listener_function));
  return shell::render_script(scripts.event_extension, values);
}

// Replies with the first argument failure; true when there was one.
template <class... Results>
bool failed(shell::Invocation& call, const Results&... results) {
  // The braced list expands to one pointer per result, null for a success, so failures are visited
  // in argument order: failed(call, ok, bad1, bad2) replies with bad1's error only, and the reply
  // is then spent.
  for (const std::string* error : {(results.ok() ? nullptr : &results.error())...}) {
    if (error) {
      std::move(call.reply).fail(*error);
      return true;
    }
  }
  return false;
}
}  // namespace

EventExtension::EventExtension(const PageScriptTemplates& scripts, std::shared_ptr<EventBus> bus)
    : CommandExtension("event", event_extension_script(scripts)),
      listen_registry_template_(scripts.listen_registry),
      bus_(std::move(bus)) {
  add_command("listen", [this](shell::Invocation&& call) { listen(std::move(call)); });
  add_command("unlisten", [this](shell::Invocation&& call) { unlisten(std::move(call)); });
  add_command("emit", [this](shell::Invocation&& call) { emit(std::move(call), false); });
  add_command("emit_to", [this](shell::Invocation&& call) { emit(std::move(call), true); });
}

// The timer is held weakly, so a task scheduled after it is gone is dropped. Windows are looked up
// by label each time, so a window already gone is skipped.
Status EventExtension::set_up(shell::Application& app, const json::value&) {
  timer_ = std::make_shared<LoopTimer>(app.loop());
  bus_->set_close_enforcement(
      [timer = std::weak_ptr<LoopTimer>(timer_)](std::chrono::milliseconds delay, std::function<void()> task) {
        if (auto t = timer.lock()) t->after(delay, std::move(task));
      },
      [&app](const std::string& window_label) {
        if (auto window = app.windows().find(window_label)) window->destroy();
      });
  return {};
}

void EventExtension::listen(shell::Invocation&& call) {
  const wire::CallBody& body = call.call.body;
  // Checked one at a time: the first failure is the one reported.
  auto event = extract_arg<std::string>(body, call.command, "event", EventNameArg{});
  if (failed(call, event)) return;
  auto target = extract_arg<ListenerTarget>(body, call.command, "target", ListenerTargetArg{});
  if (failed(call, target)) return;
  auto handler = extract_arg<wire::CallbackId>(body, call.command, "handler");
  if (failed(call, handler)) return;
  // The webview is held weakly; if it is gone, the call fails before any id is drawn.
  auto webview = call.webview.lock();
  if (!webview) return std::move(call.reply).fail("webview not found");

  const EventId id = bus_->next_event_id();
  shell::TemplateValues values;
  // Values go in as JSON, so the event name lands in the script as a quoted JSON string.
  values.json("event", json::string(*event))
      .json("event_id", id)
      .json("target", to_json(*target))
      .json("handler_id", *handler);
  const std::string script = shell::render_script(listen_registry_template_, values);
  // Recorded only once the page has its entry, so no emit names an id the page does not know yet.
  webview->evaluate_script(script, [bus = bus_, call = std::move(call), event = std::move(*event),
                                    target = std::move(*target), id](Result<std::string> done) mutable {
    if (!done) return std::move(call.reply).fail(done.error());
    // The call's document number lets the bus drop this record if that document has since been
    // replaced.
    bus->record(call.webview_label, call.window_label, std::move(event), id, std::move(target), call.document);
    std::move(call.reply).reply(wire::CallOutcome::ok_value(id));
  });
}

void EventExtension::unlisten(shell::Invocation&& call) {
  auto event = extract_arg<std::string>(call.call.body, call.command, "event", EventNameArg{});
  if (failed(call, event)) return;
  auto id = extract_arg<EventId>(call.call.body, call.command, "eventId");
  if (failed(call, id)) return;
  // The reply is null whether or not the id was recorded.
  bus_->remove(call.webview_label, *event, *id);
  std::move(call.reply).reply(wire::CallOutcome::ok_json("null"));
}

void EventExtension::emit(shell::Invocation&& call, bool with_target) {
  const wire::CallBody& body = call.call.body;
  // A plain emit targets Any, which reaches every listener.
  ListenerTarget target = ListenerTarget::any();
  if (with_target) {
    auto t = extract_arg<ListenerTarget>(body, call.command, "target", ListenerTargetArg{});
    if (failed(call, t)) return;
    target = std::move(*t);
  }
  auto event = extract_arg<std::string>(body, call.command, "event", EventNameArg{});
  if (failed(call, event)) return;
  auto payload = extract_arg<std::optional<json::value>>(body, call.command, "payload");
  if (failed(call, payload)) return;
  // A missing payload is delivered as the text null. The name was already checked by EventNameArg,
  // so deliver is used instead of emit.
  bus_->deliver(target, *event, payload->has_value() ? json::serialize(**payload) : std::string("null"));
  std::move(call.reply).reply(wire::CallOutcome::ok_json("null"));
}

}  // namespace velomarch::bridge
