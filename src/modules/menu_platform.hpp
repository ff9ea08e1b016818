#pragma once
// What the menu module asks of the platform: show menus natively and keep them in step with the
// model. The host installs its implementation in the application's state store; without one,
// menus live only in the model (nothing is shown, nothing can be chosen).
#include <memory>
#include <optional>
#include <string>

#include "core/result.hpp"
#include "core/thread_affinity.hpp"
#include "modules/menu_item.hpp"
#include "shell/window.hpp"

namespace velomarch::modules {

class MenuPlatform : public MenuObserver {
 public:
  // Makes `menu` the window's menu bar; null takes the bar away.
  VELOMARCH_LOOP_THREAD virtual Status set_menu_bar(const std::string& window_label,
                                                    std::shared_ptr<MenuItem> menu) = 0;
  // Shows `menu` as a pop-up over the window: at `at` (physical pixels from the client area's
  // top-left corner) or, without it, at the pointer. May return before the user has chosen.
  VELOMARCH_LOOP_THREAD virtual Status popup(const std::string& window_label, std::shared_ptr<MenuItem> menu,
                                             std::optional<shell::PhysicalPosition> at) = 0;
};

}  // namespace velomarch::modules
