#pragma once
// The origin of a page URL, read straight from its text: the permission check needs it on every
// call, and a full URL parse costs more than the rest of the check.
#include "core/url.hpp"

namespace velomarch::access {

// Equal to url.origin(); unusual authorities (IP literals, percent-escapes, odd ports) take that path.
Origin page_origin(const Url& url);

}  // namespace velomarch::access
