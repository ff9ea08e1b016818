#pragma once
// A stand-in for the bridge's native side, small enough to read in a test: it answers custom-scheme
// requests to ipc.localhost and messages by hand, and records every call it saw.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/chromium/chromium_page.hpp"
#include "wire/page_call.hpp"

namespace velomarch::browser_test {

struct SeenCall {
  std::string transport;  // "scheme" or "message"
  std::string cmd;        // as sent: percent-encoded on the scheme
  std::string invoke_key;
  wire::CallbackId callback = 0;
  wire::CallbackId error = 0;
  wire::HeaderMap headers;   // request headers, or the message's options.headers
  std::string content_type;  // scheme only
  wire::RawBytes body;       // scheme only
  json::value payload;       // JSON body (scheme) or the message's payload
  json::value options;       // message only
  std::string url;           // Origin header, or the sending document
};

class FakeNative {
 public:
  // Nothing means: drop the call without any reply.
  using Answer = std::function<std::optional<wire::CallOutcome>(const SeenCall&)>;

  explicit FakeNative(std::string invoke_key) : invoke_key_(std::move(invoke_key)) {}
  void attach(chromium::ChromiumPage& page);
  void expect_key(std::string invoke_key) { invoke_key_ = std::move(invoke_key); }

  std::vector<SeenCall> calls;
  int preflights = 0;
  // Fails custom-scheme requests at the network level, as a blocked scheme does.
  bool block_scheme = false;
  // Answers custom-scheme calls with a body that does not parse as its declared JSON.
  bool garble_scheme_replies = false;
  // When set, custom-scheme calls get exactly this response (plus the cross-origin headers).
  std::optional<chromium::InterceptedResponse> fixed_response;
  Answer answer = [](const SeenCall& call) { return wire::CallOutcome::ok_value(json::string(call.cmd)); };

  std::size_t count(std::string_view transport) const;
  const SeenCall* last(std::string_view cmd) const;

 private:
  void on_request(chromium::ChromiumPage& page, chromium::InterceptedRequest request,
                  chromium::InterceptResponder responder);
  void on_message(chromium::ChromiumPage& page, const std::string& text, const std::string& sender);

  std::string invoke_key_;
};

}  // namespace velomarch::browser_test
