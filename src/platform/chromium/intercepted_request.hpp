#pragma once
// A request that the page made to an intercepted address, and the one way to answer it.
#include <memory>
#include <string>

#include "wire/page_call.hpp"

namespace velomarch::chromium {

class DevToolsClient;

struct InterceptedRequest {
  std::string method;
  std::string url;
  wire::HeaderMap headers;
  wire::RawBytes body;
  std::string resource_type;  // DevTools' name: "Document", "Script", "Fetch", ...
  bool from_service_worker = false;
  // Paused again with its response (see InterceptResponder::forward): the status, or the network's
  // reason for having none ("ConnectionRefused", ...).
  int response_status = 0;
  std::string response_error;
};

struct InterceptedResponse {
  int status = 200;
  wire::HeaderMap headers;
  wire::RawBytes body;
};

// Answers one paused request; copies share the request, and only the first answer counts.
// Any thread. A request nobody answers stays pending until its page goes.
class InterceptResponder {
 public:
  InterceptResponder(std::shared_ptr<DevToolsClient> client, std::string session_id, std::string request_id);

  void respond(InterceptedResponse response) const;
  // Fails the request at the network level, as a blocked scheme would.
  void fail() const;
  // Lets the browser load `url` in its place; the page still sees the address it asked for. With
  // `pause_response` the request comes back once its response (or failure) is in.
  void forward(const std::string& url, bool pause_response = false) const;
  // For a request paused with its response: hand that response to the page.
  void continue_response() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace velomarch::chromium
