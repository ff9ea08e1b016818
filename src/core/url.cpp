// The only translation unit that compiles Boost.URL's implementation.
#include <boost/url/src.hpp>

#include "core/url.hpp"

#include <algorithm>
#include <boost/url.hpp>

namespace velomarch {
namespace {
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}
boost::urls::url_view view(const std::string& text) { return boost::urls::url_view(text); }

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_unreserved(char c) { return is_alpha(c) || is_digit(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

// "scheme://host[:port][/path]" made only of characters the normaliser leaves alone (apart from
// the case of scheme and host) gives the same text as the full parse; page origins and request
// URLs are nearly always of this form, and each call of the bridge parses one. Nothing otherwise.
std::optional<std::string> parse_plain(std::string_view text) {
  const std::size_t scheme_end = text.find("://");
  if (scheme_end == std::string_view::npos || scheme_end == 0 || !is_alpha(text[0])) return std::nullopt;
  bool upper = false;  // in scheme or host, which the normaliser lowers
  for (char c : text.substr(0, scheme_end)) {
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    upper |= c >= 'A' && c <= 'Z';
  }
  const std::size_t host_at = scheme_end + 3;
  std::size_t i = host_at;
  for (; i < text.size() && is_unreserved(text[i]); ++i) upper |= text[i] >= 'A' && text[i] <= 'Z';
  const std::size_t host_end = i;
  if (host_end == host_at) return std::nullopt;
  if (i < text.size() && text[i] == ':')
    for (++i; i < text.size() && is_digit(text[i]);) ++i;
  const std::size_t path_at = i;
  for (; i < text.size(); ++i)
    if (!is_unreserved(text[i]) && text[i] != '/') return std::nullopt;
  if (path_at < text.size() && text[path_at] != '/') return std::nullopt;

  std::string out;
  out.reserve(text.size() + 1);  // room for the root path
  out.append(text);
  if (upper)
    for (std::size_t k = 0; k < host_end; ++k) out[k] = ascii_lower(out[k]);
  if (path_at == text.size() && default_port(std::string_view(out).substr(0, scheme_end))) out += '/';
  return out;
}
}  // namespace

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

std::optional<Url> Url::parse(std::string_view text) {
  if (auto plain = parse_plain(text)) return Url(std::move(*plain));
  auto r = boost::urls::parse_uri(boost::core::string_view(text.data(), text.size()));
  if (!r) return std::nullopt;
  boost::urls::url u(*r);
  u.normalize_scheme();
  u.normalize_authority();
  // Browsers give special schemes a root path; keep our URLs in the form the webview reports.
  std::string out(u.buffer());
  if (u.has_authority() && u.encoded_path().empty() && default_port(u.scheme()).has_value())
    out.insert(u.scheme().size() + 3 + u.encoded_authority().size(), "/");
  return Url(std::move(out));
}

std::string Url::scheme() const { return lower(std::string(view(text_).scheme())); }

std::string Url::host() const {
  auto v = view(text_);
  std::string h = v.host_type() == boost::urls::host_type::name ? lower(v.host()) : std::string(v.encoded_host());
  return h;
}

std::string Url::path() const { return std::string(view(text_).path()); }

Origin Url::origin() const {
  auto v = view(text_);
  Origin o{scheme(), host(), std::nullopt};
  if (v.has_port() && !v.port().empty())
    o.port = v.port_number();
  else
    o.port = default_port(o.scheme);
  return o;
}

std::optional<Url> Url::resolve(std::string_view reference) const {
  auto ref = boost::urls::parse_uri_reference(boost::core::string_view(reference.data(), reference.size()));
  if (!ref) return std::nullopt;
  boost::urls::url out;
  if (!boost::urls::resolve(view(text_), *ref, out)) return std::nullopt;
  return Url(std::string(out.buffer()));
}

}  // namespace velomarch
