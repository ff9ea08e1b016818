#include "bridge/json_reader.hpp"

namespace velomarch::bridge {

shell::Result<json::value> read_json(std::string_view text) {
  json::parse_options options;
  options.max_depth = kMaxJsonDepth;
  boost::system::error_code ec;
  json::value v = json::parse(json::string_view(text.data(), text.size()), ec, {}, options);
  if (ec) return shell::Error{ec.message()};
  return v;
}

}  // namespace velomarch::bridge
