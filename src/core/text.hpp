#pragma once
// Small text helpers shared by every layer.
#include <cstdint>
#include <string>
#include <string_view>

namespace velomarch {

// Decodes UTF-8; every byte that does not start a valid sequence becomes U+FFFD.
std::u32string utf8_to_code_points(std::string_view text);
// The code point starting at byte `i` (< text.size()) read as utf8_to_code_points reads it; returns
// how many bytes it took.
std::size_t next_code_point(std::string_view text, std::size_t i, char32_t& out);
bool is_valid_utf8(std::string_view text);
// Re-encodes text as valid UTF-8, replacing invalid bytes with U+FFFD.
std::string repair_utf8(std::string_view bytes);
void append_utf8(std::string& out, char32_t c);
// Percent-decodes every `%XX`; a `%` not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text);
// Text for a JavaScript single-quoted literal: every backslash and single quote gets a backslash,
// and the line terminators a literal may not hold raw (CR, LF, U+2028, U+2029) become "\r", "\n",
// "\u2028" and "\u2029".
std::string escape_single_quoted(std::string_view text);
void append_escaped_single_quoted(std::string& out, std::string_view text);
// The length of the escaped form.
std::size_t escaped_single_quoted_size(std::string_view text);
bool is_visible_ascii_or_tab(std::string_view text);

// std::string_view::find_first_of, without its library call per character; for the few-character
// sets of URL delimiters on per-call paths.
inline std::size_t find_first_of(std::string_view text, std::string_view set) {
  for (std::size_t i = 0; i < text.size(); ++i)
    for (char c : set)
      if (text[i] == c) return i;
  return std::string_view::npos;
}

}  // namespace velomarch
