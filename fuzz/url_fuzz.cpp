// URLs and origins: Url::parse against Boost.URL's own reading. Input: a URL, then optionally a
// line feed and a reference to resolve against it.
#include <boost/url.hpp>

#include "access/page_origin.hpp"
#include "core/url.hpp"
#include "core/url_parts.hpp"
#include "fuzz_check.hpp"

using namespace velomarch;

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

// A normalised URL reads back as itself, and its quick origin is its full one.
void check_parsed(const Url& u) {
  const auto again = Url::parse(u.text());
  FUZZ_CHECK(again && *again == u);
  FUZZ_CHECK(access::page_origin(u) == u.origin());

  // Boost.URL accepts every text we keep; where it reads the same authority, it reads the same host
  // and port, except for web hosts ending in a number, which we write as browsers do.
  // (Without an authority an empty path followed by more text trips Boost's assertion.)
  const UrlParts parts = split_url(u.text());
  if (!parts.has_authority) return;
  auto r = boost::urls::parse_uri(u.text());
  FUZZ_CHECK(r.has_value() && r->has_authority());
  const bool read_whole = r->encoded_authority() == parts.authority;
  if (!read_whole) {
    // Boost stopped early inside a name: ours is the longer, whole name.
    FUZZ_CHECK(r->host_type() == boost::urls::host_type::ipv4 || r->host_type() == boost::urls::host_type::name);
    FUZZ_CHECK(parts.host.starts_with(std::string_view(r->encoded_host().data(), r->encoded_host().size())));
    return;
  }
  switch (r->host_type()) {
    case boost::urls::host_type::name:
      FUZZ_CHECK(lower(r->host()) == u.host());
      break;
    case boost::urls::host_type::ipv4:
      FUZZ_CHECK(std::string(r->encoded_host()) == u.host());
      break;
    default:
      FUZZ_CHECK(std::string(r->encoded_host()) == u.host());
  }
  if (r->has_port() && !r->port().empty()) FUZZ_CHECK(u.origin().port == r->port_number());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [text, reference] = fuzz_split(fuzz_text(data, size));
  const auto u = Url::parse(text);
  if (!u) return 0;
  check_parsed(*u);
  if (const auto resolved = u->resolve(reference)) check_parsed(*resolved);
  return 0;
}
