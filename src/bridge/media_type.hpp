#pragma once
// Media types as in a Content-Type header: type "/" subtype, then "; name=value" parameters.
#include <optional>
#include <string>
#include <string_view>

namespace velomarch::bridge {

struct MediaType {
  std::string essence;  // "type/subtype", lower case
  std::string text;     // the header value as written, surrounding blanks trimmed
};

// Nothing when `value` is not a media type.
std::optional<MediaType> parse_media_type(std::string_view value);

}  // namespace velomarch::bridge
