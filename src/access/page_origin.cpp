#include "access/page_origin.hpp"

#include <charconv>

namespace velomarch::access {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lower(c);
  return out;
}

bool plain_host_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
         c == '_' || c == '~';
}

// Nothing when the text needs the full parser.
std::optional<Origin> fast_origin(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  Origin o{lowered(text.substr(0, colon)), {}, std::nullopt};
  std::string_view rest = text.substr(colon + 1);
  if (!rest.starts_with("//")) {
    o.port = default_port(o.scheme);
    return o;
  }
  rest.remove_prefix(2);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (const auto at = authority.find('@'); at != std::string_view::npos) {
    if (authority.find('@', at + 1) != std::string_view::npos) return std::nullopt;
    authority.remove_prefix(at + 1);
  }
  const auto port_colon = authority.find(':');
  const std::string_view host = authority.substr(0, port_colon);
  for (char c : host)
    if (!plain_host_char(c)) return std::nullopt;
  o.host = lowered(host);
  const std::string_view port = port_colon == std::string_view::npos ? "" : authority.substr(port_colon + 1);
  if (port.empty()) {
    o.port = default_port(o.scheme);
    return o;
  }
  std::uint32_t n = 0;
  const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), n);
  if (ec != std::errc() || end != port.data() + port.size() || port.size() > 5 || n > 65535) return std::nullopt;
  o.port = static_cast<std::uint16_t>(n);
  return o;
}

}  // namespace

Origin page_origin(const Url& url) {
  if (auto o = fast_origin(url.text())) return std::move(*o);
  return url.origin();
}

}  // namespace velomarch::access
