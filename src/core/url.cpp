#include "core/url.hpp"

#include <algorithm>
#include <boost/url.hpp>
#include <charconv>

#include "core/ascii.hpp"
#include "core/ipv4_host.hpp"
#include "core/text.hpp"
#include "core/url_parts.hpp"

namespace velomarch {
namespace {
using ascii::is_alpha;
using ascii::is_digit;
using ascii::is_hex_digit;

bool is_unreserved(char c) { return ascii::is_alnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }
bool is_sub_delim(char c) { return std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos; }

// A port is at most 65535; Boost.URL 1.81 keeps only the low 16 bits of larger ones.
bool port_in_range(std::string_view digits) {
  std::uint32_t n = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  return ec == std::errc() && end == digits.data() + digits.size() && n <= 65535;
}

// A registered name in the form Boost.URL's normaliser gives it: escapes of unreserved characters
// decoded, other escapes in upper case, letters in lower case. For web schemes a name that ends
// in a number is an IPv4 address, as browsers read it, written in dotted decimal. Nothing when the
// text is not a valid host.
std::optional<std::string> normalise_name_host(std::string_view host, bool web_scheme) {
  std::string out;
  out.reserve(host.size());
  for (std::size_t i = 0; i < host.size(); ++i) {
    const char c = host[i];
    if (c == '%') {
      if (i + 2 >= host.size() || !is_hex_digit(host[i + 1]) || !is_hex_digit(host[i + 2])) return std::nullopt;
      const std::string decoded = percent_decode(host.substr(i, 3));
      if (is_unreserved(decoded[0])) {
        out += ascii::to_lower(decoded[0]);
      } else {
        out += '%';
        out += ascii::to_upper(host[i + 1]);
        out += ascii::to_upper(host[i + 2]);
      }
      i += 2;
    } else if (is_unreserved(c) || is_sub_delim(c)) {
      out += ascii::to_lower(c);
    } else {
      return std::nullopt;
    }
  }
  if (web_scheme) {
    const std::string decoded = percent_decode(out);
    if (ends_in_a_number(decoded)) {
      const auto address = parse_ipv4_host(decoded);
      if (!address) return std::nullopt;
      return ipv4_text(*address);
    }
  }
  return out;
}

// Boost.URL reads a host only through its own grammar, which misreads names that begin like an
// IPv4 address; so every name host is handed to it as this one-letter stand-in, and read here.
constexpr std::string_view kStandInHost = "h";

std::string with_host(std::string_view text, const UrlParts& parts, std::string_view host) {
  const std::size_t at = static_cast<std::size_t>(parts.host.data() - text.data());
  std::string out(text.substr(0, at));
  out += host;
  out += text.substr(at + parts.host.size());
  return out;
}

bool has_name_host(const UrlParts& parts) {
  return parts.has_authority && !parts.host.empty() && !is_ip_literal(parts.host);
}

void replace_host(std::string& buffer, const boost::urls::url& u, std::string_view host) {
  const auto at = static_cast<std::size_t>(u.encoded_host().data() - u.buffer().data());
  buffer.replace(at, u.encoded_host().size(), host);
}

// "scheme://host[:port][/path]" made only of characters the normaliser leaves alone (apart from
// the case of scheme and host) gives the same text as the full parse; page origins and request
// URLs are nearly always of this form, and each call of the bridge parses one. Nothing otherwise.
std::optional<std::string> parse_plain(std::string_view text) {
  const std::size_t scheme_end = text.find("://");
  if (scheme_end == std::string_view::npos || scheme_end == 0 || !is_alpha(text[0])) return std::nullopt;
  bool upper = false;  // in scheme or host, which the normaliser lowers
  for (char c : text.substr(0, scheme_end)) {
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    upper |= ascii::is_upper(c);
  }
  const std::size_t host_at = scheme_end + 3;
  std::size_t i = host_at;
  for (; i < text.size() && is_unreserved(text[i]); ++i) upper |= ascii::is_upper(text[i]);
  const std::size_t host_end = i;
  if (host_end == host_at) return std::nullopt;
  // Numeric hosts may need rewriting as an address.
  if (ends_in_a_number(text.substr(host_at, host_end - host_at))) return std::nullopt;
  if (i < text.size() && text[i] == ':') {
    const std::size_t port_at = ++i;
    for (; i < text.size() && is_digit(text[i]);) ++i;
    if (i != port_at && !port_in_range(text.substr(port_at, i - port_at))) return std::nullopt;
  }
  const std::size_t path_at = i;
  for (; i < text.size(); ++i)
    if (!is_unreserved(text[i]) && text[i] != '/') return std::nullopt;
  if (path_at < text.size() && text[path_at] != '/') return std::nullopt;

  std::string out;
  out.reserve(text.size() + 1);  // room for the root path
  out.append(text);
  if (upper)
    for (std::size_t k = 0; k < host_end; ++k) out[k] = ascii::to_lower(out[k]);
  if (path_at == text.size() && default_port(std::string_view(out).substr(0, scheme_end))) out += '/';
  return out;
}

// What may follow "scheme:" when no authority does: a path's first character, a query or a fragment.
bool starts_path(char c) {
  return is_unreserved(c) || is_sub_delim(c) || c == '%' || c == ':' || c == '@' || c == '/' || c == '?' || c == '#';
}

// "scheme:" with an empty path and no authority, then a query, a fragment or anything else.
bool empty_path_then_more(const UrlParts& parts, std::string_view text) {
  return !parts.scheme.empty() && !parts.has_authority && parts.path.empty() && text.size() > parts.scheme.size() + 1;
}

// "scheme:" without authority, then a character no path can begin with: never a URL, and Boost's
// grammar asserts on some of them.
bool no_path_after_scheme(const UrlParts& parts, std::string_view text) {
  return !parts.scheme.empty() && !parts.has_authority && text.size() > parts.scheme.size() + 1 &&
         !starts_path(text[parts.scheme.size() + 1]);
}

// Boost.URL's reading of the authority must end where the delimiters end it: its grammar stops
// at the first character it cannot take and reads the rest as a path that lacks its "/".
bool authority_read_whole(const boost::urls::url_view& v) {
  return !v.has_authority() || v.encoded_path().empty() || v.encoded_path().front() == '/';
}

std::optional<std::string> parse_full(std::string_view text) {
  const UrlParts parts = split_url(text);
  if (parts.scheme.empty()) return std::nullopt;
  if (parts.has_port && !parts.port.empty() && !port_in_range(parts.port)) return std::nullopt;
  std::optional<std::string> host;
  std::string input(text);
  // Boost.URL 1.81 asserts (in builds with assertions) on an empty path without authority that
  // is followed by anything: it reads "scheme:/…" instead, and the "/" is taken out again.
  const std::string_view after_colon = text.substr(parts.scheme.size() + 1);
  const bool stand_in_path = empty_path_then_more(parts, text);
  if (no_path_after_scheme(parts, text)) return std::nullopt;
  if (stand_in_path) input = std::string(parts.scheme) + ":/" + std::string(after_colon);
  if (has_name_host(parts)) {
    host = normalise_name_host(parts.host, default_port(ascii::to_lower(parts.scheme)).has_value());
    if (!host) return std::nullopt;
    input = with_host(text, parts, kStandInHost);
  }
  auto r = boost::urls::parse_uri(input);
  if (!r || !authority_read_whole(*r)) return std::nullopt;
  boost::urls::url u(*r);
  u.normalize_scheme();
  u.normalize_authority();
  // Browsers give special schemes a root path; keep our URLs in the form the webview reports.
  std::string out(u.buffer());
  if (u.has_authority() && u.encoded_path().empty() && default_port(u.scheme()).has_value())
    out.insert(static_cast<std::size_t>(u.encoded_path().data() - u.buffer().data()), 1, '/');
  if (host) replace_host(out, u, *host);
  if (stand_in_path) out.erase(u.scheme().size() + 1, 1);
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
  if (auto full = parse_full(text)) return Url(std::move(*full));
  return std::nullopt;
}

std::string Url::scheme() const { return ascii::to_lower(split_url(text_).scheme); }

std::string Url::host() const {
  const UrlParts parts = split_url(text_);
  if (is_ip_literal(parts.host)) return std::string(parts.host);
  return ascii::to_lower(percent_decode(parts.host));
}

std::string Url::path() const { return percent_decode(split_url(text_).path); }

Origin Url::origin() const {
  const UrlParts parts = split_url(text_);
  Origin o{scheme(), host(), std::nullopt};
  std::uint16_t n = 0;
  const auto [end, ec] = std::from_chars(parts.port.data(), parts.port.data() + parts.port.size(), n);
  if (parts.has_port && !parts.port.empty() && ec == std::errc() && end == parts.port.data() + parts.port.size())
    o.port = n;
  else
    o.port = default_port(o.scheme);
  return o;
}

std::optional<Url> Url::resolve(std::string_view reference) const {
  // Both sides reach Boost.URL with stand-in hosts; the result gets back the host it took.
  const UrlParts base_parts = split_url(text_);
  const UrlParts ref_parts = split_url(reference);
  // Texts whose empty path without authority is followed by more would trip Boost's assertion:
  // such a reference is already absolute, and such a base takes no relative reference.
  if (empty_path_then_more(ref_parts, reference) || no_path_after_scheme(ref_parts, reference)) return parse(reference);
  if (empty_path_then_more(base_parts, text_)) return std::nullopt;
  const std::string base = has_name_host(base_parts) ? with_host(text_, base_parts, kStandInHost) : text_;
  const std::string ref =
      has_name_host(ref_parts) ? with_host(reference, ref_parts, kStandInHost) : std::string(reference);
  auto base_view = boost::urls::parse_uri(base);
  auto ref_view = boost::urls::parse_uri_reference(ref);
  if (!base_view || !ref_view || !authority_read_whole(*ref_view)) return std::nullopt;
  boost::urls::url out;
  if (!boost::urls::resolve(*base_view, *ref_view, out)) return std::nullopt;
  std::string text(out.buffer());
  // The result has the reference's authority when the reference names a scheme or an authority.
  const UrlParts& taken = ref_parts.has_authority || !ref_parts.scheme.empty() ? ref_parts : base_parts;
  if (out.has_authority() && has_name_host(taken)) replace_host(text, out, taken.host);
  return parse(text);
}

}  // namespace velomarch
