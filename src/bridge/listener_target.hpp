#pragma once
// Who an event is for, and who a listener wants to hear from. On the wire it is JSON internally
// tagged by "kind": {"kind":"Any"}, {"kind":"AnyLabel","label":"main"}, {"kind":"App"},
// {"kind":"Window","label":…}, {"kind":"Webview","label":…}, {"kind":"WebviewWindow","label":…}.
#include <string>

#include "core/json.hpp"
#include "shell/command_args.hpp"

namespace velomarch::bridge {

struct ListenerTarget {
  enum class Kind { Any, AnyLabel, App, Window, Webview, WebviewWindow };
  Kind kind = Kind::Any;
  std::string label;  // for the labelled kinds

  static ListenerTarget any() { return {Kind::Any, {}}; }
  static ListenerTarget window(std::string label) { return {Kind::Window, std::move(label)}; }
  friend bool operator==(const ListenerTarget&, const ListenerTarget&) = default;
};

json::value to_json(const ListenerTarget& target);

// For extract_arg; failures in serde's words ("missing field `kind`", "unknown variant ...").
struct ListenerTargetArg {
  Result<ListenerTarget> operator()(const json::value& v) const;
};

// Whether an event emitted to `emitted_to` reaches a listener registered with `listener`.
// A plain emit (Any) reaches every listener and an Any listener hears every emit. Otherwise App
// meets only App; AnyLabel meets every labelled kind with its label; Window and Webview meet their
// own kind and WebviewWindow with the same label; WebviewWindow meets every labelled kind.
bool reaches(const ListenerTarget& emitted_to, const ListenerTarget& listener);

}  // namespace velomarch::bridge
