#pragma once
// The answers of the ipc endpoint. Every one carries the two cross-origin headers, since the page's
// origin is never the endpoint's.
#include <string_view>

#include "shell/page_call.hpp"
#include "shell/reply_route.hpp"
#include "shell/webview.hpp"

namespace velomarch::bridge {

void add_cross_origin_headers(shell::SchemeResponse& response);

shell::SchemeResponse preflight_response();
shell::SchemeResponse text_response(int status, std::string_view text);
// Status 200 with Shell-Response "ok" or "error".
shell::SchemeResponse outcome_response(CallOutcome outcome);

// A reply route that answers one custom-scheme request.
shell::ReplyRoute scheme_reply_route(shell::SchemeResponder responder);

}  // namespace velomarch::bridge
