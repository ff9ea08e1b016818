#pragma once
// Replies over the message transport: evaluated scripts, or a callback-form channel for JSON
// objects, arrays and bytes when a channel may carry them.
#include <memory>

#include "bridge/channel_data_queue.hpp"
#include "shell/webview.hpp"
#include "wire/page_call.hpp"
#include "wire/reply_route.hpp"

namespace velomarch::bridge {

struct ScriptReplyTarget {
  std::weak_ptr<shell::Webview> webview;
  std::shared_ptr<ChannelDataQueue> queue;
  wire::CallbackId callback = 0;
  wire::CallbackId error = 0;
  // False for the channel fetch itself and for calls whose page had to block the custom scheme.
  bool channel_allowed = true;
  // The document that made the call: a reply arriving after it has gone is dropped.
  shell::DocumentNumber document = 0;
};

// Delivers `outcome` to the page; a webview or document that is gone loses it.
VELOMARCH_ANY_THREAD void deliver_by_script(const ScriptReplyTarget& target, wire::CallOutcome outcome);

wire::ReplyRoute script_reply_route(ScriptReplyTarget target);

}  // namespace velomarch::bridge
