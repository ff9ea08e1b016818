/*
 * Checks event names against the character rule and turns a failure into either the native
 * message, which names the event, or the fixed message for page arguments.
 */
#include "bridge/event_name.hpp"

#include <algorithm>

#include "bridge/unicode_alphanumeric.hpp"
#include "core/ascii.hpp"
#include "core/text.hpp"

namespace velomarch::bridge {

bool is_valid_event_name(std::string_view name) {
  const auto is_mark = [](char32_t c) { return c == U'-' || c == U'/' || c == U':' || c == U'_'; };
  // All-ASCII names, the common case, are checked byte by byte without decoding.
  const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    return std::all_of(name.begin(), name.end(), [&](char c) { return ascii::is_alnum(c) || is_mark(c); });
  }
  // A name that repair_utf8 would change is refused before it is decoded into code points.
  if (repair_utf8(name) != name) return false;
  const std::u32string code_points = utf8_to_code_points(name);
  return std::all_of(code_points.begin(), code_points.end(),
                     [&](char32_t c) { return is_mark(c) || is_unicode_alphanumeric(c); });
}

Status check_native_event_name(std::string_view name) {
  if (is_valid_event_name(name)) return {};
  return Error{"only alphanumeric, '-', '/', ':', '_' permitted for event names: " + std::string(name)};
}

Result<std::string> EventNameArg::operator()(const json::value& v) const {
  if (!v.is_string()) return Error{invalid_type(v, "a string")};
  std::string name(v.get_string());
  if (!is_valid_event_name(name)) return Error{std::string(kEventNameArgumentError)};
  return name;
}

}  // namespace velomarch::bridge
