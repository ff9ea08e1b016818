#pragma once
// The origin of a page URL, read straight from its text: the permission check needs it on every
// call, and a full URL parse costs more than the rest of the check.
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/url.hpp"

namespace velomarch::access {

// An origin as views into text that outlives it.
struct OriginView {
  std::string_view scheme;
  std::string_view host;
  std::optional<std::uint16_t> port;
  friend bool operator==(const OriginView&, const OriginView&) = default;
};

// Equal to url.origin(); unusual authorities (IP literals, percent-escapes, odd ports, upper case)
// take that path, filling `storage`, which the views then point into.
OriginView page_origin(const Url& url, Origin& storage);
Origin page_origin(const Url& url);

}  // namespace velomarch::access
