#pragma once
// One JSON library for the whole program: Boost.JSON, which keeps object members in insertion order.
#include <boost/json.hpp>

#include <string>
#include <string_view>

namespace velomarch {
namespace json = boost::json;

// `text` as a JSON string literal, quotes included, escaped exactly as json::serialize escapes it.
std::string json_quote(std::string_view text);
// The inside of that literal, without the quotes, appended to `out`: for replies built in one buffer.
void append_json_escaped(std::string& out, std::string_view text);
}  // namespace velomarch
