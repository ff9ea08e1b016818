/*
 * Splits a URL or relative reference into views of the caller's text, so the result is valid only
 * while that text lives. scheme_of takes a leading scheme; split_url then cuts the authority, the
 * host and port inside it, and the path, in that order.
 */
#include "core/url_parts.hpp"

#include "core/ascii.hpp"
#include "core/text.hpp"

namespace velomarch {
namespace {

bool is_scheme_char(char c) { return ascii::is_alnum(c) || c == '+' || c == '-' || c == '.'; }

// Empty unless the first character is a letter and scheme characters run up to a ':', so "a/b:c"
// and "1x:y" count as relative.
std::string_view scheme_of(std::string_view text) {
  if (text.empty() || !ascii::is_alpha(text[0])) return {};
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] == ':') return text.substr(0, i);
    if (!is_scheme_char(text[i])) return {};
  }
  return {};
}

}  // namespace

UrlParts split_url(std::string_view text) {
  UrlParts parts;
  parts.scheme = scheme_of(text);
  std::string_view rest = text.substr(parts.scheme.empty() ? 0 : parts.scheme.size() + 1);
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    parts.has_authority = true;
    parts.authority = rest.substr(0, find_first_of(rest, "/?#"));
    rest.remove_prefix(parts.authority.size());
    std::string_view host_port = parts.authority;
    // Only the text after the last '@' is host and port, so "u@v@h:1" gives host "h".
    if (const auto at = host_port.rfind('@'); at != std::string_view::npos) host_port.remove_prefix(at + 1);
    std::size_t host_end;
    if (is_ip_literal(host_port)) {
      const auto close = host_port.find(']');
      host_end = close == std::string_view::npos ? host_port.size() : close + 1;
    } else {
      host_end = std::min(host_port.find(':'), host_port.size());
    }
    parts.host = host_port.substr(0, host_end);
    if (host_end < host_port.size() && host_port[host_end] == ':') {
      parts.has_port = true;
      parts.port = host_port.substr(host_end + 1);
    }
  }
  parts.path = rest.substr(0, find_first_of(rest, "?#"));
  return parts;
}

}  // namespace velomarch
