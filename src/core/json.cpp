// The only translation unit that compiles Boost.JSON's implementation.
#include <boost/json/src.hpp>

#include "core/json.hpp"

namespace velomarch {
std::string json_quote(std::string_view text) { return json::serialize(json::string_view(text.data(), text.size())); }
}  // namespace velomarch
