/*
 * Parses a Content-Type value into its type, subtype and trimmed text using a small cursor that
 * reads tokens and quoted strings. Parameters are checked for shape but not kept. The returned
 * views point into the caller's string, so that string must outlive the result.
 */
#include "bridge/media_type.hpp"

#include "core/ascii.hpp"

namespace velomarch::bridge {
namespace {
// The HTTP token characters: letters, digits and these marks. Separators such as / ; = and blanks
// are not among them.
bool is_token_char(char c) {
  if (ascii::is_alnum(c)) return true;
  switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '*':
    case '+':
    case '-':
    case '.':
    case '^':
    case '_':
    case '`':
    case '|':
    case '~':
      return true;
    default:
      return false;
  }
}
bool is_blank(char c) { return c == ' ' || c == '\t'; }

class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}
  bool done() const { return i_ == s_.size(); }
  // Callers must first check done().
  char peek() const { return s_[i_]; }
  bool take(char c) {
    if (done() || s_[i_] != c) return false;
    ++i_;
    return true;
  }
  void skip_blanks() {
    while (!done() && is_blank(s_[i_])) ++i_;
  }
  // Returns an empty view when the cursor is not on a token character; callers treat that as a
  // failure.
  std::string_view token() {
    const std::size_t from = i_;
    while (!done() && is_token_char(s_[i_])) ++i_;
    return s_.substr(from, i_ - from);
  }
  // A backslash skips the next character, whatever it is. A control character other than tab makes
  // the string invalid, and so does a missing closing quote.
  bool quoted_string() {
    if (!take('"')) return false;
    while (!done()) {
      const char c = s_[i_++];
      if (c == '"') return true;
      if (c == '\\' && !done())
        ++i_;
      else if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
        return false;
    }
    return false;
  }

 private:
  std::string_view s_;
  std::size_t i_ = 0;
};

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}
}  // namespace

std::optional<MediaType> parse_media_type(std::string_view value) {
  // What the page's invoke script sends with every JSON call, read without the general parser.
  constexpr std::string_view kJson = "application/json";
  // Fast path: "application/json" splits at offset 11 into "application" and "json", skipping the
  // slash.
  if (value == kJson) return MediaType{value.substr(0, 11), value.substr(12), value};
  const std::string_view text = trim(value);
  Reader r(text);
  const std::string_view type = r.token();
  // Blanks around the slash are refused, so "text /plain" fails here.
  if (type.empty() || !r.take('/')) return std::nullopt;
  const std::string_view subtype = r.token();
  if (subtype.empty()) return std::nullopt;
  // Blanks are allowed around ';' but not around '=': "text/plain ; charset=utf-8" parses, while
  // "text/plain; charset = utf-8" fails at '='.
  for (;;) {
    r.skip_blanks();
    if (r.done()) break;
    if (!r.take(';')) return std::nullopt;
    r.skip_blanks();
    if (r.done()) break;  // a trailing ";" is tolerated
    if (r.token().empty() || !r.take('=')) return std::nullopt;
    // A value is a quoted string or a non-empty token, so "a/b; x=" fails.
    if (!r.done() && r.peek() == '"') {
      if (!r.quoted_string()) return std::nullopt;
    } else if (r.token().empty()) {
      return std::nullopt;
    }
  }
  return MediaType{type, subtype, text};
}

bool MediaType::is(std::string_view type_name, std::string_view subtype_name) const {
  // Subtype first: the subtypes callers ask about differ in length, so a miss costs nothing.
  return ascii::iequals(subtype, subtype_name) && ascii::iequals(type, type_name);
}

}  // namespace velomarch::bridge
