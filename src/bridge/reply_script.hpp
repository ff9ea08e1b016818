#pragma once
// Scripts that run a page callback: "window.__SHELL_INTERNALS__.runCallback(<id>, <argument>)".
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "wire/page_call.hpp"

namespace velomarch::bridge {

// Larger JSON objects and arrays reach the page as JSON.parse('…'), which engines read faster
// than a literal of that size.
inline constexpr std::size_t kJsonParseThreshold = 10240;
// Beyond this the escaped text would be too long for a JavaScript string; the literal is used.
inline constexpr std::size_t kMaxEscapedJsonLength = (std::size_t{1} << 30) - 2;

// Whether a JSON text is an object or an array (by its first byte).
bool is_object_or_array(std::string_view json_text);

// A JSON text as a script expression of the same value: the text itself, except where a literal
// would differ from what JSON.parse makes of it. In a literal an object key "__proto__" sets the
// object's prototype instead of making a property, so such a text (or one with a \u escape, which
// can spell that key) is written as JSON.parse('…').
std::string script_value(std::string_view json_text);

// Runs callback `id` with `argument`, a JavaScript expression written unchanged.
std::string callback_script(wire::CallbackId id, std::string_view argument);
// The reply script: `json_text` as the argument, JSON.parse-wrapped when it is a large object or
// array, or one a literal would not read the same (see script_value).
std::string reply_script(wire::CallbackId id, std::string_view json_text,
                         std::size_t escape_limit = kMaxEscapedJsonLength);

// "[1,2,3]"
void append_bytes_as_json_array(std::string& out, std::span<const std::uint8_t> bytes);
std::string bytes_as_json_array(std::span<const std::uint8_t> bytes);
// Backslash and single quote each get a backslash in front.
void append_escaped_single_quoted(std::string& out, std::string_view text);

}  // namespace velomarch::bridge
