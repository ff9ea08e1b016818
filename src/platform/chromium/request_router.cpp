#include "platform/chromium/request_router.hpp"

#include <stdexcept>

#include "platform/chromium/base64.hpp"
#include "platform/chromium/devtools_json.hpp"

namespace velomarch::chromium {

InterceptedRequest read_paused_request(const json::object& params, bool from_service_worker) {
  const auto& request = object_of(params, "request");
  InterceptedRequest intercepted;
  intercepted.method = text_of(request, "method");
  intercepted.url = text_of(request, "url");
  intercepted.resource_type = text_of(params, "resourceType");
  intercepted.from_service_worker = from_service_worker;
  if (const auto* status = params.if_contains("responseStatusCode"); status && status->is_number())
    intercepted.response_status = status->to_number<int>();
  intercepted.response_error = text_of(params, "responseErrorReason");
  if (intercepted.response_status != 0 || !intercepted.response_error.empty()) return intercepted;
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
  return intercepted;
}

void RequestRouter::add(const std::string& url_pattern, RequestHandler handler) {
  auto pattern = GlobPattern::compile(url_pattern);
  if (!pattern) throw std::invalid_argument("bad interception pattern: " + url_pattern);
  routes_.push_back({std::move(*pattern), url_pattern, std::move(handler)});
}

json::object RequestRouter::fetch_patterns() const {
  json::array patterns;
  for (const auto& route : routes_) {
    patterns.push_back(json::object{{"urlPattern", route.url_pattern}, {"requestStage", "Request"}});
  }
  return {{"patterns", std::move(patterns)}};
}

void RequestRouter::route(InterceptedRequest request, InterceptResponder responder) const {
  if (request.response_status != 0 || !request.response_error.empty()) {
    if (response_handler_) {
      response_handler_(std::move(request), std::move(responder));
    } else {
      responder.continue_response();
    }
    return;
  }
  if (observer_) observer_(request);
  for (const auto& route : routes_) {
    if (route.pattern.matches(request.url)) {
      route.handler(std::move(request), std::move(responder));
      return;
    }
  }
  responder.fail();
}

}  // namespace velomarch::chromium
