#pragma once
// Reading the members of DevTools messages, which a page's events fill: a member that is missing
// or of another type reads as empty.
#include <string>
#include <string_view>

#include "core/json.hpp"

namespace velomarch::chromium {

inline std::string text_of(const json::object& object, std::string_view key) {
  const auto* v = object.if_contains(key);
  return v && v->is_string() ? std::string(v->as_string()) : std::string();
}

inline const json::object& object_of(const json::object& object, std::string_view key) {
  static const json::object empty;
  const auto* v = object.if_contains(key);
  return v && v->is_object() ? v->as_object() : empty;
}

}  // namespace velomarch::chromium
