/*
 * Routes window-level events into the event bus. Ordinary events reach the window's listeners, and
 * drag events also reach every webview of that window. The creation announcements go to every
 * listener.
 */
#include "bridge/window_events.hpp"

#include <vector>

namespace velomarch::bridge {
namespace {
bool is_drag_event(std::string_view event) { return event.starts_with("shell://drag-"); }
}  // namespace

void emit_window_event(EventBus& bus, const shell::LabelledSet<shell::Webview>& webviews, std::string_view window_label,
                       std::string_view event, const json::value& payload) {
  std::vector<ListenerTarget> targets{ListenerTarget::window(std::string(window_label))};
  if (is_drag_event(event)) {
    for (const auto& webview : webviews.all())
      if (webview->window_label() == window_label) targets.push_back({ListenerTarget::Kind::Webview, webview->label()});
  }
  (void)bus.emit_to(targets, event, payload);
}

void announce_window_created(EventBus& bus, std::string_view label) {
  (void)bus.emit(kWindowCreatedEvent, json::value{{"label", label}});
}

void announce_webview_created(EventBus& bus, const shell::Webview& webview) {
  (void)bus.emit(kWebviewCreatedEvent,
                 json::value{{"label", webview.label()}, {"windowLabel", webview.window_label()}});
}

}  // namespace velomarch::bridge
