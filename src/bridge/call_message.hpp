#pragma once
// The message transport's call: one JSON text posted by the page once the custom scheme has failed.
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "wire/page_call.hpp"

namespace velomarch::bridge {

struct CallOptions {
  wire::HeaderMap headers;
  bool custom_protocol_ipc_blocked = false;  // "customProtocolIpcBlocked"
};

struct CallMessage {
  std::string cmd;
  wire::CallbackId callback = 0;
  wire::CallbackId error = 0;
  CallOptions options;
  json::value payload;
  std::string invoke_key;  // "__SHELL_INVOKE_KEY__"
};

// The message, or the parser's message (serde-style: "missing field `cmd`", "invalid type: ...").
Result<CallMessage> parse_call_message(std::string_view text);

// What the page is told when a message does not parse: "console.error(<message as a JSON string>)".
std::string console_error_script(std::string_view message);

}  // namespace velomarch::bridge
