/*
 * Delivers a call's outcome to the page over the message transport. deliver_by_script first locks
 * the weak webview and drops the outcome if it is gone. deliver then picks the form. JSON objects,
 * arrays and bytes go on the callback channel when the target allows it. Other successes run
 * reply_script on the callback id, and failures run it on the error id. An exception thrown while
 * delivering becomes an error reply carrying its message.
 */
#include "bridge/script_reply.hpp"

#include <exception>

#include "bridge/channel.hpp"
#include "bridge/reply_script.hpp"

namespace velomarch::bridge {
namespace {

void deliver(shell::Webview& webview, const ScriptReplyTarget& t, wire::CallOutcome& outcome) {
  if (auto* json = std::get_if<wire::CallOutcome::JsonSuccess>(&outcome.value)) {
    // Scalar JSON results never use the channel, even when it is allowed.
    if (t.channel_allowed && is_object_or_array(json->json_text))
      send_on_callback_channel(webview, *t.queue, t.callback, {ChannelBody::Json{std::move(json->json_text)}},
                               t.document);
    else
      webview.evaluate_script_in(
          t.document, [id = t.callback, text = std::move(json->json_text)] { return reply_script(id, text); });
  } else if (auto* bytes = std::get_if<wire::CallOutcome::BytesSuccess>(&outcome.value)) {
    if (t.channel_allowed)
      send_on_callback_channel(webview, *t.queue, t.callback, {std::move(bytes->bytes)}, t.document);
    else
      webview.evaluate_script_in(t.document, [id = t.callback, bytes = std::move(bytes->bytes)] {
        // Without a channel, bytes become a JSON number array; for example, bytes 1 and 2 give
        // "[1,2]".
        return reply_script(id, bytes_as_json_array(bytes));
      });
  } else {
    webview.evaluate_script_in(
        t.document, [id = t.error, value = std::move(std::get<wire::CallOutcome::Failure>(outcome.value).value)] {
          // Failures always go by script to the error callback, never on the channel.
          return reply_script(id, json::serialize(value));
        });
  }
}

class ScriptReplySink final : public wire::ReplySink {
 public:
  explicit ScriptReplySink(ScriptReplyTarget target) : target_(std::move(target)) {}
  void deliver(wire::CallOutcome outcome) override { deliver_by_script(target_, std::move(outcome)); }

 private:
  ScriptReplyTarget target_;
};
}  // namespace

void deliver_by_script(const ScriptReplyTarget& target, wire::CallOutcome outcome) {
  // If the webview was destroyed in the meantime, the outcome is dropped silently.
  auto webview = target.webview.lock();
  if (!webview) return;
  try {
    deliver(*webview, target, outcome);
  } catch (const std::exception& e) {
    // The page still learns that its call failed, with the reason.
    webview->evaluate_script_in(target.document,
                                [id = target.error, text = json_quote(e.what())] { return reply_script(id, text); });
  }
}

wire::ReplyRoute script_reply_route(ScriptReplyTarget target) {
  return wire::ReplyRoute(std::make_unique<ScriptReplySink>(std::move(target)));
}

}  // namespace velomarch::bridge
