/*
 * Turns screen geometry and themes into the JSON object shapes that pages receive; a monitor
 * reuses the position and size conversions for both its full area and its work area.
 */
#include "modules/geometry_json.hpp"

namespace velomarch::modules {

json::value to_json(shell::PhysicalPosition p) { return {{"x", p.x}, {"y", p.y}}; }

json::value to_json(shell::PhysicalSize s) { return {{"width", s.width}, {"height", s.height}}; }

json::value to_json(const shell::Monitor& m) {
  return {{"name", m.name},
          {"scaleFactor", m.scale_factor},
          {"position", to_json(m.area.position)},
          {"size", to_json(m.area.size)},
          {"workArea", {{"position", to_json(m.work_area.position)}, {"size", to_json(m.work_area.size)}}}};
}

// Every theme other than Dark maps to "light".
json::value to_json(Theme theme) { return theme == Theme::Dark ? "dark" : "light"; }

}  // namespace velomarch::modules
