#pragma once
// Where a page asks for a pop-up menu: `at` is {"Physical": {x, y}}, {"Logical": {x, y}}, or a bare
// {x, y} in physical pixels.
#include <cstdint>

#include "core/json.hpp"
#include "shell/command_args.hpp"

namespace velomarch::modules {

struct PagePosition {
  bool logical = false;
  double x = 0, y = 0;
};

struct PagePositionArg {
  Result<PagePosition> operator()(const json::value& v) const;
};

// Rounded to the nearest pixel and kept within ±1e9, whatever the page sent.
std::int32_t to_pixels(double v);

}  // namespace velomarch::modules
