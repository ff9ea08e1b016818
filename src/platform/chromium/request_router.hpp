#pragma once
// The requests a page and its service workers make to intercepted addresses (DevTools'
// Fetch.requestPaused), read and handed to the handler of the first pattern that matches them.
//
// Loop thread only, like the page that feeds it.
#include <functional>
#include <string>
#include <vector>

#include "core/glob.hpp"
#include "core/json.hpp"
#include "platform/chromium/intercepted_request.hpp"

namespace velomarch::chromium {

// Every handler runs on the loop thread.
using RequestHandler = std::function<void(InterceptedRequest, InterceptResponder)>;

// The request of a Fetch.requestPaused event's parameters. A request paused with its response
// carries that response's status or error, and neither headers nor body.
InterceptedRequest read_paused_request(const json::object& params, bool from_service_worker);

class RequestRouter {
 public:
  // `url_pattern` uses * for any run of characters; throws std::invalid_argument when it is no
  // pattern.
  void add(const std::string& url_pattern, RequestHandler handler);
  bool empty() const { return routes_.empty(); }
  // The parameters of Fetch.enable that pause exactly the routed addresses.
  json::object fetch_patterns() const;

  // Requests paused again with their response; without a handler the response goes on to the page.
  void on_response(RequestHandler handler) { response_handler_ = std::move(handler); }
  // Sees every request before it is routed.
  void observe(std::function<void(const InterceptedRequest&)> observer) { observer_ = std::move(observer); }

  // Hands the request to its handler; one no pattern matches fails at the network level.
  void route(InterceptedRequest request, InterceptResponder responder) const;

 private:
  struct Route {
    GlobPattern pattern;
    std::string url_pattern;
    RequestHandler handler;
  };
  std::vector<Route> routes_;
  RequestHandler response_handler_;
  std::function<void(const InterceptedRequest&)> observer_;
};

}  // namespace velomarch::chromium
