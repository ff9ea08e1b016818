#pragma once
// Reading a page call out of a request to "http://ipc.localhost/<command key>".
#include <string_view>

#include "core/result.hpp"
#include "shell/webview.hpp"
#include "wire/page_call.hpp"

namespace velomarch::bridge {

enum class RequestMethod { Post, Options, Other };
RequestMethod classify_method(std::string_view method);

// The command key: the URL's path without its leading "/", percent-decoded, invalid UTF-8 repaired.
std::string command_key_from_url(std::string_view url);

// The page call, or the text of the 500 answer: the first failing check, in a fixed order
// (content type, invoke key, origin, callback, error, body).
Result<wire::PageCall> parse_scheme_request(shell::SchemeRequest request);

}  // namespace velomarch::bridge
