#pragma once
// A native window as the portable layers see it; the platform layers implement it.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config/window_record.hpp"
#include "core/thread_affinity.hpp"
#include "shell/geometry.hpp"

namespace velomarch::shell {

enum class CloseDecision { Close, KeepOpen };
// Asked when the user requests the window's close; KeepOpen leaves it to the page to close it.
using CloseRequestedHook = std::function<CloseDecision()>;

class Window {
 public:
  virtual ~Window() = default;

  VELOMARCH_ANY_THREAD virtual const std::string& label() const = 0;

  // Geometry, in physical pixels; the inner area is the client area the webview fills.
  VELOMARCH_LOOP_THREAD virtual double scale_factor() const = 0;
  VELOMARCH_LOOP_THREAD virtual PhysicalPosition inner_position() const = 0;
  VELOMARCH_LOOP_THREAD virtual PhysicalPosition outer_position() const = 0;
  VELOMARCH_LOOP_THREAD virtual PhysicalSize inner_size() const = 0;
  VELOMARCH_LOOP_THREAD virtual PhysicalSize outer_size() const = 0;

  VELOMARCH_LOOP_THREAD virtual bool is_fullscreen() const = 0;
  VELOMARCH_LOOP_THREAD virtual bool is_minimized() const = 0;
  VELOMARCH_LOOP_THREAD virtual bool is_maximized() const = 0;
  VELOMARCH_LOOP_THREAD virtual bool is_focused() const = 0;
  VELOMARCH_LOOP_THREAD virtual bool is_decorated() const = 0;
  VELOMARCH_LOOP_THREAD virtual bool is_resizable() const = 0;
  VELOMARCH_LOOP_THREAD virtual bool is_maximizable() const = 0;
  VELOMARCH_LOOP_THREAD virtual bool is_minimizable() const = 0;
  VELOMARCH_LOOP_THREAD virtual bool is_closable() const = 0;
  VELOMARCH_LOOP_THREAD virtual bool is_visible() const = 0;
  VELOMARCH_LOOP_THREAD virtual bool is_enabled() const = 0;
  VELOMARCH_LOOP_THREAD virtual bool is_always_on_top() const = 0;
  VELOMARCH_LOOP_THREAD virtual std::string title() const = 0;
  VELOMARCH_LOOP_THREAD virtual Theme theme() const = 0;

  // The screen as seen from this window: its monitor, every monitor, and the mouse cursor.
  VELOMARCH_LOOP_THREAD virtual std::optional<Monitor> current_monitor() const = 0;
  VELOMARCH_LOOP_THREAD virtual std::optional<Monitor> primary_monitor() const = 0;
  VELOMARCH_LOOP_THREAD virtual std::vector<Monitor> available_monitors() const = 0;
  VELOMARCH_LOOP_THREAD virtual std::optional<Monitor> monitor_from_point(double x, double y) const = 0;
  VELOMARCH_LOOP_THREAD virtual PhysicalPosition cursor_position() const = 0;

  // Maximises the window, or restores it when it is maximised.
  VELOMARCH_LOOP_THREAD virtual void toggle_maximize() = 0;
  VELOMARCH_LOOP_THREAD virtual void on_close_requested(CloseRequestedHook hook) = 0;
  // Closes the window at once, asking no one.
  VELOMARCH_LOOP_THREAD virtual void destroy() = 0;
};

}  // namespace velomarch::shell
