/*
 * Builds the "window" extension, which reports window geometry, state, title, theme, monitors and
 * the cursor, and toggles maximising. Most commands come from three helpers: query runs a function
 * on the labelled window or the caller's, flag does the same for a bool getter given as a member
 * pointer, and screen always uses the calling page's window. Each helper replies only when its
 * lookup returns a window. The page script is passed on to LoopModule unchanged.
 */
#include "modules/window_module.hpp"

#include <functional>

#include "modules/geometry_json.hpp"
#include "modules/loop_module.hpp"

namespace velomarch::modules {
namespace {

// Uses the value's own to_json form, or JSON null when empty, so a lookup that finds no monitor
// still succeeds with null.
template <class T>
json::value optional_json(const std::optional<T>& v) {
  return v ? to_json(*v) : json::value(nullptr);
}

class WindowModule final : public LoopModule {
 public:
  using Query = std::function<json::value(const shell::Window&)>;

  explicit WindowModule(std::optional<std::string> page_script) : LoopModule("window", std::move(page_script)) {
    add_command("get_all_windows", [this](shell::Invocation&& call) { all_windows(call); });

    query("scale_factor", [](const shell::Window& w) { return json::value(w.scale_factor()); });
    query("inner_position", [](const shell::Window& w) { return to_json(w.inner_position()); });
    query("outer_position", [](const shell::Window& w) { return to_json(w.outer_position()); });
    query("inner_size", [](const shell::Window& w) { return to_json(w.inner_size()); });
    query("outer_size", [](const shell::Window& w) { return to_json(w.outer_size()); });
    // Each flag command replies a JSON bool read through the member pointer, e.g. is_visible
    // answers true or false for the target window.
    flag("is_fullscreen", &shell::Window::is_fullscreen);
    flag("is_minimized", &shell::Window::is_minimized);
    flag("is_maximized", &shell::Window::is_maximized);
    flag("is_focused", &shell::Window::is_focused);
    flag("is_decorated", &shell::Window::is_decorated);
    flag("is_resizable", &shell::Window::is_resizable);
    flag("is_maximizable", &shell::Window::is_maximizable);
    flag("is_minimizable", &shell::Window::is_minimizable);
    flag("is_closable", &shell::Window::is_closable);
    flag("is_visible", &shell::Window::is_visible);
    flag("is_enabled", &shell::Window::is_enabled);
    flag("is_always_on_top", &shell::Window::is_always_on_top);
    query("title", [](const shell::Window& w) { return json::value(json::string(w.title())); });
    query("theme", [](const shell::Window& w) { return to_json(w.theme()); });
    // Mobile platforms' activity and scene: a Windows window has neither.
    query("activity_name", [](const shell::Window&) { return json::value(nullptr); });
    query("scene_identifier", [](const shell::Window&) { return json::value(nullptr); });

    // The screen, seen from the calling page's window.
    screen("current_monitor", [](const shell::Window& w) { return optional_json(w.current_monitor()); });
    screen("primary_monitor", [](const shell::Window& w) { return optional_json(w.primary_monitor()); });
    // One array element per monitor, in the order available_monitors returns them; no monitors
    // gives an empty array, not null.
    screen("available_monitors", [](const shell::Window& w) {
      json::array all;
      for (const auto& m : w.available_monitors()) all.push_back(to_json(m));
      return json::value(std::move(all));
    });
    screen("cursor_position", [](const shell::Window& w) { return to_json(w.cursor_position()); });
    add_command("monitor_from_point", [this](shell::Invocation&& call) { monitor_from_point(call); });

    add_command("internal_toggle_maximize", [this](shell::Invocation&& call) { toggle_maximize(call); });
  }

 private:
  void query(std::string name, Query answer) {
    add_command(std::move(name), [this, answer = std::move(answer)](shell::Invocation&& call) {
      if (auto window = labelled_window(call)) reply_value(call, answer(*window));
    });
  }
  // Takes a const bool getter of Window so one wrapper serves every is_ command; built on query,
  // so a label is honoured.
  void flag(std::string name, bool (shell::Window::*state)() const) {
    query(std::move(name), [state](const shell::Window& w) { return json::value((w.*state)()); });
  }
  // Unlike query, looks up only the calling page's window, so a label argument has no effect on
  // these commands.
  void screen(std::string name, Query answer) {
    add_command(std::move(name), [this, answer = std::move(answer)](shell::Invocation&& call) {
      if (auto window = calling_window(call)) reply_value(call, answer(*window));
    });
  }

  // The window named by the optional `label`, else the caller's; null once the call is answered
  // with the failure.
  std::shared_ptr<shell::Window> labelled_window(shell::Invocation& call) {
    return labelled(call, app_->windows(), call.window_label, "window not found");
  }
  std::shared_ptr<shell::Window> calling_window(shell::Invocation& call) {
    return named(call, app_->windows(), call.window_label, "window not found");
  }

  void all_windows(shell::Invocation& call) {
    json::array labels;
    for (const auto& window : app_->windows().all()) labels.push_back(json::string(window->label()));
    reply_value(call, labels);
  }

  // x is read before y and the first bad argument stops the command; a point on no monitor replies
  // null.
  void monitor_from_point(shell::Invocation& call) {
    auto x = arg<double>(call, "x");
    if (failed(call, x)) return;
    auto y = arg<double>(call, "y");
    if (failed(call, y)) return;
    if (auto window = calling_window(call)) reply_value(call, optional_json(window->monitor_from_point(*x, *y)));
  }

  // A window that cannot be maximised is only ever restored.
  void toggle_maximize(shell::Invocation& call) {
    auto window = labelled_window(call);
    if (!window) return;
    // A maximised window toggles even when it is not maximizable, so it restores; one neither
    // maximised nor maximizable is left as it is, and the call still replies null.
    if (window->is_maximized() || window->is_maximizable()) window->toggle_maximize();
    reply_null(call);
  }
};

}  // namespace

std::unique_ptr<shell::Extension> make_window_module(std::optional<std::string> page_script) {
  return std::make_unique<WindowModule>(std::move(page_script));
}

}  // namespace velomarch::modules
