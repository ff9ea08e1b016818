#pragma once
// The JSON shapes of screen geometry that the window and webview modules reply with.
#include "config/window_record.hpp"
#include "core/json.hpp"
#include "shell/geometry.hpp"

namespace velomarch::modules {

json::value to_json(shell::PhysicalPosition p);  // {x, y}
json::value to_json(shell::PhysicalSize s);      // {width, height}
// {name, scaleFactor, position, size, workArea: {position, size}}
json::value to_json(const shell::Monitor& m);
json::value to_json(Theme theme);  // "light" or "dark"

}  // namespace velomarch::modules
