#pragma once
// Event names: every character a Unicode letter or digit, or one of - / : _ (the empty name passes).
// They go into scripts inside single quotes, so the rule is also what keeps those scripts sound.
#include <string_view>

#include "core/json.hpp"
#include "core/result.hpp"
#include "shell/command_args.hpp"

namespace velomarch::bridge {

inline constexpr std::string_view kEventNameArgumentError =
    "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.";

bool is_valid_event_name(std::string_view name);
// For native emits: "only alphanumeric, '-', '/', ':', '_' permitted for event names: {}".
Status check_native_event_name(std::string_view name);

// For extract_arg: an event name argument.
struct EventNameArg {
  Result<std::string> operator()(const json::value& v) const;
};

}  // namespace velomarch::bridge
