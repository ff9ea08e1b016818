/*
 * Computes a page's origin by scanning the URL text directly when it is simple, and falls back to
 * Url::origin() otherwise. fast_origin accepts a lower-case scheme and, after "//", a host of only
 * lower-case letters, digits and . - _ ~ with an optional decimal port. Anything else makes it
 * return nothing. The view-returning page_origin points into the URL's text or into the caller's
 * storage, so both must outlive the result; the owning overload copies it out.
 */
#include "access/page_origin.hpp"

#include <charconv>

#include "core/ascii.hpp"
#include "core/text.hpp"

namespace velomarch::access {
namespace {

bool plain_host_char(char c) {
  return ascii::is_lower(c) || ascii::is_digit(c) || c == '.' || c == '-' || c == '_' || c == '~';
}

bool is_lower_case(std::string_view s) {
  for (char c : s)
    if (ascii::is_upper(c)) return false;
  return true;
}

// Nothing when the text needs the full parser. Url::parse leaves scheme and host in lower case,
// so text with upper case there is rare and takes the slow path rather than a lowered copy.
std::optional<OriginView> fast_origin(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  OriginView o{text.substr(0, colon), {}, std::nullopt};
  if (!is_lower_case(o.scheme)) return std::nullopt;
  std::string_view rest = text.substr(colon + 1);
  if (!rest.starts_with("//")) {
    // Without "//" there is no host: "mailto:x" gives scheme "mailto", an empty host and whatever
    // default_port returns for that scheme.
    o.port = default_port(o.scheme);
    return o;
  }
  rest.remove_prefix(2);
  std::string_view authority = rest.substr(0, find_first_of(rest, "/?#"));
  if (const auto at = authority.find('@'); at != std::string_view::npos) {
    if (authority.find('@', at + 1) != std::string_view::npos) return std::nullopt;
    authority.remove_prefix(at + 1);
  }
  const auto port_colon = authority.find(':');
  o.host = authority.substr(0, port_colon);
  for (char c : o.host)
    if (!plain_host_char(c)) return std::nullopt;
  const std::string_view port = port_colon == std::string_view::npos ? "" : authority.substr(port_colon + 1);
  if (port.empty()) {
    o.port = default_port(o.scheme);
    return o;
  }
  std::uint32_t n = 0;
  const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), n);
  // Rejects trailing text, "065536" by its length and "99999" by its value, so every accepted port
  // fits in 16 bits.
  if (ec != std::errc() || end != port.data() + port.size() || port.size() > 5 || n > 65535) return std::nullopt;
  o.port = static_cast<std::uint16_t>(n);
  return o;
}

}  // namespace

OriginView page_origin(const Url& url, Origin& storage) {
  if (auto o = fast_origin(url.text())) return *o;
  storage = url.origin();
  return {storage.scheme, storage.host, storage.port};
}

Origin page_origin(const Url& url) {
  Origin storage;
  const OriginView o = page_origin(url, storage);
  return {std::string(o.scheme), std::string(o.host), o.port};
}

}  // namespace velomarch::access
