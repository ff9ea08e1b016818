#pragma once
// The wording of argument failures, as the page reads it: serde's descriptions of the value found
// and the frame "invalid args `<key>` for command `<command>`: <reason>". Pure functions. [thread-safe]
#include <string>
#include <string_view>

#include "core/json.hpp"

namespace velomarch {

// serde's wording for a JSON value in an error: "null", "boolean `true`", "integer `5`",
// "floating point `1.5`", "string \"x\"", "sequence", "map".
std::string describe_unexpected(const json::value& v);
// "invalid type: <described value>, expected <expected>"
std::string invalid_type(const json::value& v, std::string_view expected);
// "invalid value: <unexpected>, expected <expected>"
std::string invalid_value(std::string_view unexpected, std::string_view expected);
// "invalid value: integer `<v>`, expected <expected>", for an integer outside the wanted type.
std::string integer_out_of_range(const json::value& v, std::string_view expected);

namespace args_detail {
// "command <command> expected a value for key <key> but the IPC call used a bytes payload"
std::string bytes_payload(std::string_view command, std::string_view key);
// "command <command> missing required key <key>"
std::string missing_key(std::string_view command, std::string_view key);
// "invalid args `<key>` for command `<command>`: <reason>"
std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason);
}  // namespace args_detail

}  // namespace velomarch
