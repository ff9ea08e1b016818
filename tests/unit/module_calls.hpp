#pragma once
// Calls a built-in command through the real bridge of a TestApp (so the permission check runs too)
// and gives back the reply's JSON text, or the failure text prefixed with "error: ".
#include <string>
#include <string_view>

#include "bridge_test_app.hpp"

namespace velomarch::testing {

inline std::string percent_encoded_key(std::string_view key) {
  std::string out;
  for (char c : key) {
    if (c == ':')
      out += "%3A";
    else if (c == '|')
      out += "%7C";
    else
      out += c;
  }
  return out;
}

// `key` as the page sends it, e.g. "plugin:image|new".
inline std::string call_command(TestApp& t, std::string_view key, const json::value& args = json::object{}) {
  auto answer = t.call(t.ipc_request(percent_encoded_key(key), json::serialize(args)));
  const std::string body = body_text(answer);
  if (header_of(answer, "Shell-Response") == "ok") return body;
  auto failure = json::parse(body);
  return "error: " + (failure.is_string() ? std::string(failure.as_string()) : body);
}

}  // namespace velomarch::testing
