#pragma once
// A native window as the portable layers see it; the platform layers implement it.
#include <cstdint>
#include <functional>
#include <string>

#include "shell/thread_affinity.hpp"

namespace velomarch::shell {

struct PhysicalSize {
  std::uint32_t width = 0, height = 0;
};
struct PhysicalPosition {
  std::int32_t x = 0, y = 0;
};

enum class CloseDecision { Close, KeepOpen };
// Asked when the user requests the window's close; KeepOpen leaves it to the page to close it.
using CloseRequestedHook = std::function<CloseDecision()>;

class Window {
 public:
  virtual ~Window() = default;

  VELOMARCH_ANY_THREAD virtual const std::string& label() const = 0;

  VELOMARCH_LOOP_THREAD virtual double scale_factor() const = 0;
  VELOMARCH_LOOP_THREAD virtual PhysicalSize inner_size() const = 0;
  VELOMARCH_LOOP_THREAD virtual PhysicalPosition outer_position() const = 0;
  VELOMARCH_LOOP_THREAD virtual bool is_maximized() const = 0;
  VELOMARCH_LOOP_THREAD virtual void toggle_maximize() = 0;
  VELOMARCH_LOOP_THREAD virtual void on_close_requested(CloseRequestedHook hook) = 0;
};

}  // namespace velomarch::shell
