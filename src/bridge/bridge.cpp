/*
 * Routes page calls from both transports into dispatch. Scheme requests are checked for their
 * method and parsed, and their replies go back through the responder. Posted messages are parsed,
 * and their replies go back as scripts evaluated in the webview. dispatch checks the invoke key,
 * runs check_call, answers refused close replies, and hands an Invocation to the extension or to
 * the application handler. If no handler answers, dispatch replies with "not found". queue_ is
 * shared with reply targets and channels, and events_ holds the pending close state of each
 * window.
 */
#include "bridge/bridge.hpp"

#include <cstdio>
#include <exception>

#include "bridge/app_content.hpp"
#include "bridge/call_message.hpp"
#include "bridge/close_request.hpp"
#include "bridge/event_bus.hpp"
#include "bridge/scheme_request.hpp"
#include "bridge/scheme_response.hpp"
#include "bridge/script_reply.hpp"
#include "wire/wire_names.hpp"

namespace velomarch::bridge {
namespace {
// Compares without stopping at the first difference, so the time taken says nothing about the key.
bool same_key(std::string_view presented, std::string_view expected) {
  // Keys of different length return at once; only keys of equal length are compared byte by byte
  // all the way to the end.
  if (presented.size() != expected.size()) return false;
  unsigned char diff = 0;
  // OR-ing the XOR of every byte pair leaves zero only when every byte matches.
  for (std::size_t i = 0; i < presented.size(); ++i) diff |= static_cast<unsigned char>(presented[i] ^ expected[i]);
  return diff == 0;
}

std::string_view url_path(std::string_view url) {
  if (auto scheme_end = url.find("://"); scheme_end != std::string_view::npos) {
    url.remove_prefix(scheme_end + 3);
    const std::size_t path_at = url.find_first_of("/?#");
    url.remove_prefix(path_at == std::string_view::npos ? url.size() : path_at);
  }
  return url.substr(0, url.find_first_of("?#"));
}
}  // namespace

Bridge::Bridge(shell::Application& app, std::shared_ptr<const access::PermissionAuthority> authority,
               access::OriginRules rules, std::shared_ptr<ChannelDataQueue> queue, std::shared_ptr<EventBus> events)
    : app_(app),
      authority_(std::move(authority)),
      rules_(std::move(rules)),
      queue_(std::move(queue)),
      events_(std::move(events)) {}

void Bridge::handle_scheme_request(std::string_view webview_label, shell::SchemeRequest&& request,
                                   shell::SchemeResponder respond) {
  VELOMARCH_ASSERT_LOOP_THREAD(app_.loop());
  switch (classify_method(request.method)) {
    case RequestMethod::Options:
      // A preflight is answered before the webview lookup, so it never needs a webview.
      return respond(preflight_response());
    case RequestMethod::Other:
      return respond(text_response(405, "only POST and OPTIONS are allowed"));
    case RequestMethod::Post:
      break;
  }
  auto webview = app_.webviews().find(webview_label);
  // A missing webview and a parse failure are both answered with a plain-text 500, not passed to
  // dispatch.
  if (!webview) return respond(text_response(500, "failed to acquire webview reference"));
  auto call = parse_scheme_request(std::move(request));
  if (!call) return respond(text_response(500, call.error()));
  dispatch(std::move(call).value(), webview, scheme_reply_route(std::move(respond)));
}

void Bridge::handle_message(std::string_view webview_label, std::string_view message, const Url& sender) {
  VELOMARCH_ASSERT_LOOP_THREAD(app_.loop());
  auto webview = app_.webviews().find(webview_label);
  // With no webview there is nowhere to evaluate a reply script, so the message is dropped.
  if (!webview) return;
  auto parsed = parse_call_message(message);
  // A message that fails to parse has no callback to answer, so the error goes to the page's
  // console instead.
  if (!parsed) return webview->evaluate_script(console_error_script(parsed.error()));
  CallMessage& m = parsed.value();

  // The fifth field is false for the channel-fetch command itself and for pages whose options
  // report custom-protocol IPC as blocked.
  ScriptReplyTarget target{webview,
                           queue_,
                           m.callback,
                           m.error,
                           m.cmd != wire::kFetchChannelDataCommand && !m.options.custom_protocol_ipc_blocked,
                           webview->document()};
  // The sender URL becomes call.url, which check_call classifies to find the call's origin.
  wire::PageCall call{
      std::move(m.cmd),       m.callback, m.error, sender, std::move(m.payload), std::move(m.options.headers),
      std::move(m.invoke_key)};
  dispatch(std::move(call), webview, script_reply_route(std::move(target)));
}

void Bridge::serve_app_content(const shell::SchemeRequest& request, shell::SchemeResponder respond) {
  VELOMARCH_ASSERT_LOOP_THREAD(app_.loop());
  // Only the path is passed on; the query and fragment are cut off here, and percent-decoding
  // happens in the lookup.
  AppContentResponse content = bridge::serve_app_content(app_.context().assets, url_path(request.url));
  shell::SchemeResponse response;
  response.status = content.status;
  response.headers.emplace("Content-Type", std::move(content.content_type));
  response.body = std::move(content.body);
  respond(std::move(response));
}

void Bridge::dispatch(wire::PageCall&& call, const std::shared_ptr<shell::Webview>& webview, wire::ReplyRoute route) {
  VELOMARCH_ASSERT_LOOP_THREAD(app_.loop());
  if (!same_key(call.invoke_key, app_.invoke_key())) {
    // A call with a wrong key gets no reply at all. Its route is discarded explicitly, and the
    // call is only logged to stderr.
    std::move(route).discard();
    std::fputs("velomarch: dropped a page call that carried a wrong invoke key\n", stderr);
    return;
  }
  const std::string& window_label = webview->window_label();
  const std::string& webview_label = webview->label();
  // The CheckRequest only refers to call.cmd, call.url and the labels, so the verdict must be used
  // before `call` is moved into the invocation.
  auto verdict = access::check_call(*authority_, rules_, {call.cmd, call.url, window_label, webview_label});
  if (auto* refusal = std::get_if<access::Refusal>(&verdict)) {
    // A refused call that answers a pending close still gets a successful "null" reply.
    if (answer_close_request(call, window_label)) return std::move(route).reply(wire::CallOutcome::ok_json("null"));
    return std::move(route).fail(refusal->message);
  }
  access::Dispatch& to = std::get<access::Dispatch>(verdict);

  const bool to_extension = to.target == access::Dispatch::Target::Extension;
  shell::Invocation invocation{
      std::move(call), {}, window_label, webview_label, webview, webview->document(), std::move(to.grants),
      std::move(route)};
  // `call` has already been moved into the invocation, so the application command name is read
  // back from invocation.call.cmd. For extensions this field holds the bare command, such as
  // "open_url", which is the name a "not found" reply shows.
  invocation.command = to_extension ? std::move(to.extension_command) : invocation.call.cmd;
  bool taken = false;
  try {
    if (to_extension) {
      shell::Extension* extension = app_.extensions().find(to.extension);
      // A missing extension leaves `taken` false, so the call falls through to the "not found"
      // reply.
      taken = extension && extension->handle(std::move(invocation));
    } else {
      taken = app_.run_command_handler(std::move(invocation));
    }
  } catch (const std::exception& e) {
    // A handler's fault must not take the process down; the page learns what went wrong. A route
    // the handler had already taken was destroyed on the way out and has answered by itself.
    std::fprintf(stderr, "velomarch: command %s failed: %s\n", invocation.command.c_str(), e.what());
    // The pending() check keeps a route that has already answered from answering a second time.
    if (invocation.reply.pending()) std::move(invocation.reply).fail(e.what());
    return;
  }
  // A handler that declines leaves the invocation as it was.
  if (!taken && invocation.reply.pending())
    std::move(invocation.reply).fail(access::not_found_message(invocation.command));
}

bool Bridge::answer_close_request(const wire::PageCall& call, const std::string& window_label) {
  // Only close or close-prevented answers for the caller's own window are handled, and only from a
  // local origin. Anything else stays refused.
  const bool prevented = is_close_prevented_answer(call, window_label);
  if (!prevented && !is_close_answer(call, window_label)) return false;
  if (access::classify_origin_kind(call.url, rules_) != access::CallOrigin::Kind::Local) return false;
  // The event bus decides whether there was a pending close to prevent, and its result becomes the
  // return value.
  if (prevented) return events_->prevent_pending_close(window_label);
  if (!events_->take_pending_close(window_label)) return false;
  // The result is still true if the window is already gone, because the pending close has been
  // taken.
  if (auto window = app_.windows().find(window_label)) window->destroy();
  return true;
}

std::shared_ptr<Channel> Bridge::open_channel(wire::CallbackId id, std::weak_ptr<shell::Webview> webview) {
  // The channel holds the webview weakly and shares queue_ with the bridge.
  return std::make_shared<Channel>(id, std::move(webview), queue_);
}

}  // namespace velomarch::bridge
