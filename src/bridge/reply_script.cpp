#include "bridge/reply_script.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace velomarch::bridge {
namespace {
constexpr std::string_view kRunCallback = "window.__SHELL_INTERNALS__.runCallback(";
constexpr std::string_view kJsonParseOpen = "JSON.parse('";
constexpr std::string_view kJsonParseClose = "')";

void append_number(std::string& out, std::uint64_t n) {
  char buf[24];
  auto end = std::to_chars(buf, buf + sizeof buf, n).ptr;
  out.append(buf, end);
}

std::size_t count_escapes(std::string_view text) {
  std::size_t n = 0;
  for (char c : text) n += (c == '\\') | (c == '\'');
  return n;
}

const char* find_byte(const char* from, const char* end, char c) {
  const void* p = std::memchr(from, c, static_cast<std::size_t>(end - from));
  return p ? static_cast<const char*>(p) : end;
}
}  // namespace

void append_escaped_single_quoted(std::string& out, std::string_view text) {
  // Copies the runs between special characters whole; the next backslash and the next quote are
  // each searched for once per occurrence, so the work stays linear.
  const char* p = text.data();
  const char* end = p + text.size();
  const char* next_backslash = find_byte(p, end, '\\');
  const char* next_quote = find_byte(p, end, '\'');
  while (p < end) {
    const char* special = std::min(next_backslash, next_quote);
    out.append(p, special);
    if (special == end) break;
    out += '\\';
    out += *special;
    p = special + 1;
    if (special == next_backslash) next_backslash = find_byte(p, end, '\\');
    else next_quote = find_byte(p, end, '\'');
  }
}

std::string callback_script(CallbackId id, std::string_view argument) {
  std::string out;
  out.reserve(kRunCallback.size() + 16 + argument.size());
  out += kRunCallback;
  append_number(out, id);
  out += ", ";
  out += argument;
  out += ')';
  return out;
}

std::string reply_script(CallbackId id, std::string_view json_text, std::size_t escape_limit) {
  const bool object_or_array = !json_text.empty() && (json_text.front() == '{' || json_text.front() == '[');
  if (!object_or_array || json_text.size() <= kJsonParseThreshold) return callback_script(id, json_text);
  const std::size_t escaped_size = json_text.size() + count_escapes(json_text);
  if (escaped_size >= escape_limit) return callback_script(id, json_text);

  std::string out;
  out.reserve(kRunCallback.size() + 16 + kJsonParseOpen.size() + escaped_size + kJsonParseClose.size() + 1);
  out += kRunCallback;
  append_number(out, id);
  out += ", ";
  out += kJsonParseOpen;
  append_escaped_single_quoted(out, json_text);
  out += kJsonParseClose;
  out += ')';
  return out;
}

void append_bytes_as_json_array(std::string& out, std::span<const std::uint8_t> bytes) {
  out.reserve(out.size() + bytes.size() * 4 + 2);
  out += '[';
  for (std::size_t i = 0; i < bytes.size(); ++i) {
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
