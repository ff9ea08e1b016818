#pragma once
// The answers of the ipc endpoint. Every one carries the two cross-origin headers, since the page's
// origin is never the endpoint's.
#include <string_view>

#include "shell/webview.hpp"
#include "wire/page_call.hpp"
#include "wire/reply_route.hpp"

namespace velomarch::bridge {

void add_cross_origin_headers(shell::SchemeResponse& response);

shell::SchemeResponse preflight_response();
shell::SchemeResponse text_response(int status, std::string_view text);
// Status 200 with Shell-Response "ok" or "error".
shell::SchemeResponse outcome_response(wire::CallOutcome outcome);

// A reply route that answers one custom-scheme request.
wire::ReplyRoute scheme_reply_route(shell::SchemeResponder responder);

}  // namespace velomarch::bridge
