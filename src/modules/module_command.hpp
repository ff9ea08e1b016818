#pragma once
// Small helpers the modules' commands share: take an argument with the one extractor, answer with
// a value, a null or the first failure.
#include <string_view>
#include <utility>

#include "core/json.hpp"
#include "core/result.hpp"
#include "shell/command_args.hpp"
#include "shell/invocation.hpp"

namespace velomarch::modules {

// The argument `key` of the call, converted as extract_arg does (std::optional<T> for optional keys).
template <class T>
Result<T> arg(const shell::Invocation& call, std::string_view key) {
  return extract_arg<T>(call.call.body, call.command, key);
}
template <class T, class Converter>
Result<T> arg(const shell::Invocation& call, std::string_view key, Converter&& convert) {
  return extract_arg<T>(call.call.body, call.command, key, std::forward<Converter>(convert));
}

// Answers with the argument's failure; true when there was one.
template <class T>
bool failed(shell::Invocation& call, const Result<T>& result) {
  if (result) return false;
  std::move(call.reply).fail(result.error());
  return true;
}

inline void reply_value(shell::Invocation& call, const json::value& value) {
  std::move(call.reply).reply(wire::CallOutcome::ok_value(value));
}
inline void reply_null(shell::Invocation& call) { std::move(call.reply).reply(wire::CallOutcome::ok_json("null")); }

inline void reply_status(shell::Invocation& call, const Status& status) {
  if (!status) return std::move(call.reply).fail(status.error());
  reply_null(call);
}

}  // namespace velomarch::modules
