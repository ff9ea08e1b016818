#pragma once
// The menu module's platform on Windows: menu bars through SetMenu, pop-ups through
// TrackPopupMenuEx, accelerators through the loop's message filter, and the chosen item activated
// (and its predefined action carried out). Lives in the application's state store; event-loop
// thread only.
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "modules/menu_platform.hpp"
#include "platform/windows/menu/menu_accelerators.hpp"
#include "platform/windows/menu/native_menu.hpp"
#include "platform/windows/win32/win32_event_loop.hpp"
#include "platform/windows/win32/win32_window.hpp"

namespace velomarch::windows {

class Win32MenuPlatform final : public modules::MenuPlatform, public std::enable_shared_from_this<Win32MenuPlatform> {
 public:
  // The window with this label, or null.
  using WindowLookup = std::function<Win32Window*(const std::string& label)>;

  static std::shared_ptr<Win32MenuPlatform> create(Win32EventLoop& loop, WindowLookup windows);
  ~Win32MenuPlatform() override;

  Status set_menu_bar(const std::string& window_label, std::shared_ptr<modules::MenuItem> menu) override;
  // Shown from a task posted to the loop, so the call's reply does not wait for the user.
  Status popup(const std::string& window_label, std::shared_ptr<modules::MenuItem> menu,
               std::optional<shell::PhysicalPosition> at) override;
  void menu_changed(const modules::MenuItem& item) override;

  // What a menu bar shows for a window (tests read the HMENU through GetMenu as well).
  HMENU menu_bar(HWND window) const;
  // A key message the window's menu answers to: its item's WM_COMMAND is posted, unless the key is
  // an auto-repeat; true when the menu has the combination.
  bool translate_accelerator(MSG& msg);
  // A key pressed in `window` or a child of it with these modifiers: when the menu bar of its
  // top-level window has the combination, the item's WM_COMMAND is posted as an accelerator's (when
  // `choose`); true when it has.
  bool press_accelerator(HWND window, UINT virtual_key, KeyModifiers modifiers, bool choose = true);
  // The item with this command id was chosen from `window`'s menus.
  void activate(HWND window, UINT command);

 private:
  Win32MenuPlatform(Win32EventLoop& loop, WindowLookup windows);
  static LRESULT CALLBACK subclass_proc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  void show_popup(const std::string& window_label, const std::shared_ptr<modules::MenuItem>& menu,
                  std::optional<shell::PhysicalPosition> at);
  void forget(HWND window);

  struct Bar {
    std::unique_ptr<NativeMenu> native;
    HACCEL accelerators = nullptr;
  };

  Win32EventLoop& loop_;
  WindowLookup windows_;
  CommandIds ids_;
  std::map<HWND, Bar> bars_;
  std::vector<NativeMenu*> open_popups_;
};

}  // namespace velomarch::windows
