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

// Whether any byte of `w` is a backslash or a single quote.
bool has_escape(std::uint64_t w) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  const auto has_zero = [](std::uint64_t v) { return ((v - kOnes) & ~v & kHighs) != 0; };
  return has_zero(w ^ (kOnes * '\\')) || has_zero(w ^ (kOnes * '\''));
}

// Writes `text` escaped at `out`, which has room for text.size() + count_escapes(text) bytes.
// Eight bytes at a time: large replies are mostly runs with nothing to escape.
char* write_escaped(char* out, std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  const auto one = [&out](char c) {
    if (c == '\\' || c == '\'') *out++ = '\\';
    *out++ = c;
  };
  for (; end - p >= 8; p += 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    if (!has_escape(w)) {
      std::memcpy(out, p, 8);
      out += 8;
    } else {
      for (int i = 0; i < 8; ++i) one(p[i]);
    }
  }
  for (; p < end; ++p) one(*p);
  return out;
}
}  // namespace

void append_escaped_single_quoted(std::string& out, std::string_view text) {
  const std::size_t at = out.size();
  out.resize(at + text.size() + count_escapes(text));
  write_escaped(out.data() + at, text);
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

  std::string head(kRunCallback);
  append_number(head, id);
  head += ", ";
  head += kJsonParseOpen;
  std::string out;
  out.resize(head.size() + escaped_size + kJsonParseClose.size() + 1);
  char* o = std::copy(head.begin(), head.end(), out.data());
  o = write_escaped(o, json_text);
  o = std::copy(kJsonParseClose.begin(), kJsonParseClose.end(), o);
  *o = ')';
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
