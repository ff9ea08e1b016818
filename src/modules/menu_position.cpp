/*
 * Parses a page's pop-up position from JSON into a PagePosition and turns its coordinates into
 * whole pixels for the platform.
 */
#include "modules/menu_position.hpp"

#include <cmath>

namespace velomarch::modules {

Result<PagePosition> PagePositionArg::operator()(const json::value& v) const {
  const json::object* o = v.if_object();
  if (!o) return Error{invalid_type(v, "a position")};
  PagePosition p;
  // A single Physical or Logical key wraps the coordinates, and its one member becomes the object
  // read below; any other shape is taken as a bare {x, y} in physical pixels.
  if (o->size() == 1 && (o->contains("Physical") || o->contains("Logical"))) {
    p.logical = o->contains("Logical");
    const json::value& inner = o->begin()->value();
    if (!inner.is_object()) return Error{invalid_type(inner, "a position")};
    o = &inner.get_object();
  }
  const json::value* x = o->if_contains("x");
  const json::value* y = o->if_contains("y");
  if (!x || !y) return Error{"a position needs `x` and `y`"};
  auto xs = ArgConverter<double>{}(*x);
  if (!xs) return Error{xs.error()};
  auto ys = ArgConverter<double>{}(*y);
  if (!ys) return Error{ys.error()};
  if (!std::isfinite(*xs) || !std::isfinite(*ys)) return Error{"a position needs finite numbers"};
  p.x = *xs;
  p.y = *ys;
  return p;
}

std::int32_t to_pixels(double v) {
  const double r = std::round(v);
  // Clamping keeps the cast within int32 range; std::round takes halves away from zero, so 2.5
  // gives 3 and -2.5 gives -3.
  if (r < -1e9) return -1000000000;
  if (r > 1e9) return 1000000000;
  return static_cast<std::int32_t>(r);
}

}  // namespace velomarch::modules
