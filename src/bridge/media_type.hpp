#pragma once
// Media types as in a Content-Type header: type "/" subtype, then "; name=value" parameters.
#include <optional>
#include <string_view>

namespace velomarch::bridge {

// Views into the header value it was parsed from.
struct MediaType {
  std::string_view type;
  std::string_view subtype;
  std::string_view text;  // the header value as written, surrounding blanks trimmed

  // Case-insensitive, parameters ignored: "application/json; charset=utf-8" is "application/json".
  bool is(std::string_view type_name, std::string_view subtype_name) const;
};

// Nothing when `value` is not a media type.
std::optional<MediaType> parse_media_type(std::string_view value);

}  // namespace velomarch::bridge
