/*
 * Builds the JavaScript that hands a call's result to a page callback, as runCallback(id,
 * argument). reply_script chooses the form of the argument. A JSON object or array goes as
 * JSON.parse('…'), with backslashes and single quotes escaped, when it is large or when
 * literal_differs flags it. Everything else goes as the literal text. Byte replies are first
 * turned into JSON number arrays.
 */
#include "bridge/reply_script.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "core/text.hpp"
#include "shell/script_template.hpp"

namespace velomarch::bridge {
namespace {
constexpr std::string_view kRunCallback = "window.__SHELL_INTERNALS__.runCallback(";
constexpr std::string_view kJsonParseOpen = "JSON.parse('";
constexpr std::string_view kJsonParseClose = "')";

void append_number(std::string& out, std::uint64_t n) {
  char buf[24];
  // A uint64 has at most 20 decimal digits, so 24 bytes always suffice; ptr marks the end of the
  // digits written.
  auto end = std::to_chars(buf, buf + sizeof buf, n).ptr;
  out.append(buf, end);
}

bool literal_differs(std::string_view json_text) {
  return is_object_or_array(json_text) &&
         (json_text.find("__proto__") != std::string_view::npos || json_text.find("\\u") != std::string_view::npos);
}
}  // namespace

bool is_object_or_array(std::string_view json_text) {
  return !json_text.empty() && (json_text.front() == '{' || json_text.front() == '[');
}

// Scalars and ordinary objects pass through unchanged; only texts flagged by literal_differs are
// rewritten.
std::string script_value(std::string_view json_text) {
  return literal_differs(json_text) ? shell::json_parse_expression(json_text) : std::string(json_text);
}

void append_escaped_single_quoted(std::string& out, std::string_view text) {
  velomarch::append_escaped_single_quoted(out, text);
}

std::string callback_script(wire::CallbackId id, std::string_view argument) {
  std::string out;
  out.reserve(kRunCallback.size() + 16 + argument.size());
  out += kRunCallback;
  append_number(out, id);
  out += ", ";
  out += argument;
  out += ')';
  return out;
}

std::string reply_script(wire::CallbackId id, std::string_view json_text, std::size_t escape_limit) {
  const bool small = json_text.size() <= kJsonParseThreshold && !literal_differs(json_text);
  // Strings, numbers, booleans and null always go as a literal, whatever their size.
  if (!is_object_or_array(json_text) || small) return callback_script(id, json_text);
  const std::size_t escaped_size = escaped_single_quoted_size(json_text);
  // If the escaped text would reach escape_limit, which by default is just under 2^30 bytes, the
  // literal is written as is.
  if (escaped_size >= escape_limit) return callback_script(id, json_text);

  std::string out;
  // The final 1 is the closing ')'.
  out.reserve(kRunCallback.size() + 16 + kJsonParseOpen.size() + escaped_size + kJsonParseClose.size() + 1);
  out += kRunCallback;
  append_number(out, id);
  out += ", ";
  out += kJsonParseOpen;
  velomarch::append_escaped_single_quoted(out, json_text);
  out += kJsonParseClose;
  out += ')';
  return out;
}

void append_bytes_as_json_array(std::string& out, std::span<const std::uint8_t> bytes) {
  // Reserves at most three digits plus a comma per byte, plus the brackets. For example, bytes
  // 255,255,255 give "[255,255,255]", which is 13 characters, within the 14 reserved.
  out.reserve(out.size() + bytes.size() * 4 + 2);
  out += '[';
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // A comma goes before every element but the first, so an empty span gives "[]".
    if (i) out += ',';
    append_number(out, bytes[i]);
  }
  out += ']';
}

std::string bytes_as_json_array(std::span<const std::uint8_t> bytes) {
  std::string out;
  append_bytes_as_json_array(out, bytes);
  return out;
}

}  // namespace velomarch::bridge
