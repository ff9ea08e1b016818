#include "bridge/json_reader.hpp"

#include <cmath>

namespace velomarch::bridge {
namespace {

// The parser scales a mantissa by its exponent in floating point, so a zero with a huge exponent
// ("0e400") comes out as 0 × ∞ = NaN and a huge number as ∞; neither may travel on, since
// serialising them writes text that is not JSON. A zero stays what it was written as; a number
// beyond the double range is refused.
bool make_numbers_finite(json::value& v) {
  switch (v.kind()) {
    case json::kind::double_: {
      double& d = v.get_double();
      if (std::isnan(d)) d = 0.0;
      return std::isfinite(d);
    }
    case json::kind::array:
      for (auto& element : v.get_array())
        if (!make_numbers_finite(element)) return false;
      return true;
    case json::kind::object:
      for (auto& member : v.get_object())
        if (!make_numbers_finite(member.value())) return false;
      return true;
    default:
      return true;
  }
}

}  // namespace

Result<json::value> read_json(std::string_view text) {
  json::parse_options options;
  options.max_depth = kMaxJsonDepth;
  boost::system::error_code ec;
  json::value v = json::parse(json::string_view(text.data(), text.size()), ec, {}, options);
  if (ec) return Error{ec.message()};
  if (!make_numbers_finite(v)) return Error{std::string(kNumberOutOfRange)};
  return v;
}

}  // namespace velomarch::bridge
