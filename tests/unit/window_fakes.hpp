/*
 * Stands in for a shell::Window in tests: every query reads back a public field, so a test edits a
 * field and the code under test sees the new value on its next call. Apart from these reads, the
 * fake does three things: toggle_maximize flips maximized and counts the call, destroy only
 * counts, and on_close_requested stores the hook for the test to invoke. The default geometry is
 * in physical pixels at scale 1.5, and the monitor list starts empty.
 */
#pragma once
// A window whose every answer is a field the test sets, and which counts maximise toggles and
// destroys.
#include <optional>
#include <string>
#include <vector>

#include "shell/window.hpp"

namespace velomarch::testing {

class FakeWindow final : public shell::Window {
 public:
  // The label is fixed at construction; unlike the other answers, it has no public field a test
  // can change.
  explicit FakeWindow(std::string label = "main") : label_(std::move(label)) {}

  const std::string& label() const override { return label_; }
  double scale_factor() const override { return scale; }
  shell::PhysicalPosition inner_position() const override { return inner.position; }
  shell::PhysicalPosition outer_position() const override { return outer.position; }
  shell::PhysicalSize inner_size() const override { return inner.size; }
  shell::PhysicalSize outer_size() const override { return outer.size; }
  bool is_fullscreen() const override { return fullscreen; }
  bool is_minimized() const override { return minimized; }
  bool is_maximized() const override { return maximized; }
  bool is_focused() const override { return focused; }
  bool is_decorated() const override { return decorated; }
  bool is_resizable() const override { return resizable; }
  bool is_maximizable() const override { return maximizable; }
  bool is_minimizable() const override { return minimizable; }
  bool is_closable() const override { return closable; }
  bool is_visible() const override { return visible; }
  bool is_enabled() const override { return enabled; }
  bool is_always_on_top() const override { return always_on_top; }
  std::string title() const override { return title_text; }
  Theme theme() const override { return theme_value; }
  std::optional<shell::Monitor> current_monitor() const override { return current; }
  std::optional<shell::Monitor> primary_monitor() const override { return primary; }
  std::vector<shell::Monitor> available_monitors() const override { return monitors; }
  // Returns the first monitor whose area holds the point, with the left and top edges included and
  // the right and bottom edges excluded, so x=1920 on two side-by-side 1920-wide screens falls in
  // the right one. The width and height are cast to double before adding, so the comparison is
  // done in doubles.
  std::optional<shell::Monitor> monitor_from_point(double x, double y) const override {
    for (const auto& m : monitors) {
      const auto& [p, s] = m.area;
      if (x >= p.x && y >= p.y && x < p.x + static_cast<double>(s.width) && y < p.y + static_cast<double>(s.height))
        return m;
    }
    return std::nullopt;
  }
  shell::PhysicalPosition cursor_position() const override { return cursor; }
  // Flips unconditionally; the fake never looks at maximizable, so any rule about that belongs to
  // the caller.
  void toggle_maximize() override {
    ++toggles;
    maximized = !maximized;
  }
  void on_close_requested(shell::CloseRequestedHook hook) override { close_hook = std::move(hook); }
  // Only counts the call; the window stays in whatever list holds it.
  void destroy() override { ++destroyed; }

  double scale = 1.5;
  // The inner rect sits inside the outer one: outer starts at (100,100) and inner at (108,131),
  // and outer is 16 wider and 39 taller.
  shell::PhysicalRect inner{{108, 131}, {1536, 1152}};
  shell::PhysicalRect outer{{100, 100}, {1552, 1191}};
  bool fullscreen = false, minimized = false, maximized = false, focused = true, decorated = true, resizable = true,
       maximizable = true, minimizable = true, closable = true, visible = true, enabled = true, always_on_top = false;
  std::string title_text = "VELOMARCH APP";
  Theme theme_value = Theme::Light;
  std::optional<shell::Monitor> current, primary;
  std::vector<shell::Monitor> monitors;
  shell::PhysicalPosition cursor{640, 400};
  // Call counts of toggle_maximize and destroy, for tests to assert on.
  int toggles = 0;
  int destroyed = 0;
  shell::CloseRequestedHook close_hook;  // what the user's close request asks

 private:
  std::string label_;
};

}  // namespace velomarch::testing
