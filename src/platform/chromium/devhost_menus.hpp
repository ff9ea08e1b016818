#pragma once
// The menu module's platform in the development host: Chromium has no native menus to give, so a
// menu bar or pop-up is written out as text, and a test (or the host) chooses an item by its id
// as a click would. The page hears of the activation on the item's channel, as on Windows;
// predefined items are not carried out here. Loop thread only.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "core/thread_affinity.hpp"
#include "modules/menu_platform.hpp"

namespace velomarch::chromium {

// One line per item, submenus indented: "File", "  Save\tCtrl+S [disabled]", "  ----".
std::string render_menu(const modules::MenuItem& menu);

class DevhostMenus final : public modules::MenuPlatform {
 public:
  // Receives the text of every menu shown; null shows nothing.
  using Printer = std::function<void(const std::string& text)>;
  explicit DevhostMenus(Printer print) : print_(std::move(print)) {}

  Status set_menu_bar(const std::string& window_label, std::shared_ptr<modules::MenuItem> menu) override;
  Status popup(const std::string& window_label, std::shared_ptr<modules::MenuItem> menu,
               std::optional<shell::PhysicalPosition> at) override;
  void menu_changed(const modules::MenuItem&) override {}

  // The window's menu bar, or null.
  std::shared_ptr<modules::MenuItem> menu_bar(const std::string& window_label) const;
  std::shared_ptr<modules::MenuItem> last_popup() const { return popup_; }
  // Activates the enabled item with this id in the last pop-up (while it is open) or else in the
  // window's menu bar; false when there is none. The pop-up closes, as a click closes it.
  bool choose(const std::string& window_label, std::string_view id);

 private:
  Printer print_;
  std::map<std::string, std::shared_ptr<modules::MenuItem>, std::less<>> bars_;
  std::shared_ptr<modules::MenuItem> popup_;
  LoopThreadId thread_;  // the host builds it on its loop thread
};

}  // namespace velomarch::chromium
