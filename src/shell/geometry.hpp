#pragma once
// Screen geometry in physical pixels, as windows, webviews and monitors report it.
#include <cstdint>
#include <string>

namespace velomarch::shell {

struct PhysicalSize {
  std::uint32_t width = 0, height = 0;
  friend bool operator==(const PhysicalSize&, const PhysicalSize&) = default;
};
struct PhysicalPosition {
  std::int32_t x = 0, y = 0;
  friend bool operator==(const PhysicalPosition&, const PhysicalPosition&) = default;
};
struct PhysicalRect {
  PhysicalPosition position;
  PhysicalSize size;
  friend bool operator==(const PhysicalRect&, const PhysicalRect&) = default;
};

struct Monitor {
  std::string name;
  double scale_factor = 1;
  PhysicalRect area;
  PhysicalRect work_area;  // the area without task bars and docked windows
  friend bool operator==(const Monitor&, const Monitor&) = default;
};

}  // namespace velomarch::shell
