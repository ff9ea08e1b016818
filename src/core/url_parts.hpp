#pragma once
// Where the parts of a URL or relative reference begin and end, found by the generic delimiters
// alone as a browser finds them: the authority runs from "//" to the first "/", "?" or "#", and
// the host from after the last "@" to the port's ":". A grammar that stops early inside the
// authority (Boost.URL 1.81 takes "1.2.3.4" from "1.2.3.4.evil.com") reads another host; this
// reading is the one to trust.
#include <string_view>

namespace velomarch {

struct UrlParts {
  std::string_view scheme;  // empty for a relative reference
  bool has_authority = false;
  std::string_view authority;
  std::string_view host;  // an IP literal keeps its brackets
  bool has_port = false;
  std::string_view port;
  std::string_view path;
};

UrlParts split_url(std::string_view text);

// True for "[...]" hosts, which only Boost.URL's IP-literal grammar reads.
inline bool is_ip_literal(std::string_view host) { return !host.empty() && host.front() == '['; }

}  // namespace velomarch
