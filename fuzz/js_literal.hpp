#pragma once
// Reads a JavaScript single-quoted string literal's body as an engine does, for checking what the
// page gets from the scripts we write. Nothing when an engine would refuse it.
#include <optional>
#include <string>
#include <string_view>

inline std::optional<std::string> read_single_quoted_body(std::string_view body) {
  std::string out;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (c == '\'' || c == '\n' || c == '\r') return std::nullopt;  // ends the literal, or a SyntaxError
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i == body.size()) return std::nullopt;
    switch (body[i]) {
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'u': {
        // Only the two separators are written this way.
        const std::string_view hex = body.substr(i + 1, 4);
        if (hex == "2028")
          out += "\xE2\x80\xA8";
        else if (hex == "2029")
          out += "\xE2\x80\xA9";
        else
          return std::nullopt;
        i += 4;
        break;
      }
      case '\\':
      case '\'':
      case '"':
        out += body[i];
        break;
      default:
        return std::nullopt;  // nothing else is written escaped
    }
  }
  return out;
}
