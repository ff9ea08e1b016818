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
}  // namespace

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

std::optional<Url> Url::parse(std::string_view text) {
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
