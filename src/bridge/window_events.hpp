#pragma once
// The built-in events a native window and its webviews raise, on their way into the event bus: who
// hears each one, and the announcements of a new window and a new webview.
#include <string_view>

#include "bridge/event_bus.hpp"
#include "core/json.hpp"
#include "core/thread_affinity.hpp"

namespace velomarch::bridge {

inline constexpr std::string_view kWindowCreatedEvent = "shell://window-created";
inline constexpr std::string_view kWebviewCreatedEvent = "shell://webview-created";

// Emits an event of the window labelled `window_label` to the listeners of that window. File drops
// land on the window's webviews as well, so listeners of those webviews hear the drag events too;
// a listener reached both ways hears each event once.
VELOMARCH_ANY_THREAD void emit_window_event(EventBus& bus, const shell::LabelledSet<shell::Webview>& webviews,
                                            std::string_view window_label, std::string_view event,
                                            const json::value& payload);

// To every listener: "shell://window-created" with {label}, "shell://webview-created" with
// {label, windowLabel}.
VELOMARCH_ANY_THREAD void announce_window_created(EventBus& bus, std::string_view label);
VELOMARCH_ANY_THREAD void announce_webview_created(EventBus& bus, const shell::Webview& webview);

}  // namespace velomarch::bridge
