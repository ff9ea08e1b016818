/*
 * Converts listener targets to and from their JSON form tagged by "kind", and decides which emits
 * reach which listeners. A single table of kinds and wire names serves both writing and reading,
 * so the two directions always agree.
 */
#include "bridge/listener_target.hpp"

#include <array>
#include <utility>

namespace velomarch::bridge {
namespace {
using Kind = ListenerTarget::Kind;

constexpr std::array<std::pair<Kind, std::string_view>, 6> kKinds{{{Kind::Any, "Any"},
                                                                   {Kind::AnyLabel, "AnyLabel"},
                                                                   {Kind::App, "App"},
                                                                   {Kind::Window, "Window"},
                                                                   {Kind::Webview, "Webview"},
                                                                   {Kind::WebviewWindow, "WebviewWindow"}}};
constexpr std::string_view kExpectedVariants = "`Any`, `AnyLabel`, `App`, `Window`, `Webview`, `WebviewWindow`";

// Any and App carry no label; the other four kinds need one on the wire.
bool is_labelled(Kind k) { return k != Kind::Any && k != Kind::App; }

std::string_view kind_name(Kind k) {
  for (auto [kind, name] : kKinds)
    if (kind == k) return name;
  // Reached only for a value outside the six kinds in the table.
  return "Any";
}
}  // namespace

json::value to_json(const ListenerTarget& target) {
  json::object o;
  o["kind"] = kind_name(target.kind);
  // A label on an Any or App target is not written out.
  if (is_labelled(target.kind)) o["label"] = target.label;
  return o;
}

Result<ListenerTarget> ListenerTargetArg::operator()(const json::value& v) const {
  if (!v.is_object()) return Error{invalid_type(v, "internally tagged enum ListenerTarget")};
  const json::object& o = v.get_object();
  const json::value* kind = o.if_contains("kind");
  if (!kind) return Error{"missing field `kind`"};
  if (!kind->is_string()) return Error{invalid_type(*kind, "variant identifier")};
  ListenerTarget target;
  bool known = false;
  // The match is exact and case-sensitive, so "any" is an unknown variant.
  for (auto [k, name] : kKinds) {
    if (kind->get_string() == json::string_view(name.data(), name.size())) target.kind = k, known = true;
  }
  if (!known)
    return Error{"unknown variant `" + std::string(kind->get_string()) + "`, expected one of " +
                 std::string(kExpectedVariants)};
  // For Any and App a label field is ignored: {"kind":"App","label":"x"} reads as plain App.
  if (is_labelled(target.kind)) {
    const json::value* label = o.if_contains("label");
    if (!label) return Error{"missing field `label`"};
    if (!label->is_string()) return Error{invalid_type(*label, "a string")};
    target.label = std::string(label->get_string());
  }
  return target;
}

// Examples: Window "main" reaches WebviewWindow "main" and AnyLabel "main" listeners, but not
// Webview "main". App reaches only App and Any listeners, and two labelled targets with different
// labels never meet.
bool reaches(const ListenerTarget& emitted_to, const ListenerTarget& listener) {
  const Kind e = emitted_to.kind, l = listener.kind;
  if (e == Kind::Any || l == Kind::Any) return true;
  // Decided before labels are compared, since App targets have none.
  if (e == Kind::App || l == Kind::App) return e == l;
  if (emitted_to.label != listener.label) return false;
  if (e == Kind::AnyLabel || l == Kind::AnyLabel || e == Kind::WebviewWindow || l == Kind::WebviewWindow) return true;
  return e == l;
}

}  // namespace velomarch::bridge
