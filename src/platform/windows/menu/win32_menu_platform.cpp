#include "platform/windows/menu/win32_menu_platform.hpp"

#include <commctrl.h>

#include "core/text_concat.hpp"
#include "platform/windows/menu/menu_accelerators.hpp"
#include "platform/windows/menu/menu_bitmap.hpp"
#include "platform/windows/menu/predefined_actions.hpp"

namespace velomarch::windows {
namespace {
constexpr UINT_PTR kSubclassId = 0x4d454e55;  // "MENU"
}  // namespace

std::shared_ptr<Win32MenuPlatform> Win32MenuPlatform::create(Win32EventLoop& loop, WindowLookup windows) {
  std::shared_ptr<Win32MenuPlatform> platform(new Win32MenuPlatform(loop, std::move(windows)));
  loop.add_message_filter([weak = std::weak_ptr<Win32MenuPlatform>(platform)](MSG& msg) {
    auto self = weak.lock();
    return self && self->translate_accelerator(msg);
  });
  return platform;
}

Win32MenuPlatform::Win32MenuPlatform(Win32EventLoop& loop, WindowLookup windows)
    : loop_(loop), windows_(std::move(windows)) {}

Win32MenuPlatform::~Win32MenuPlatform() {
  // Windows may outlive the platform: they must not call into it, nor keep a destroyed menu.
  for (auto& [hwnd, bar] : bars_) {
    RemoveWindowSubclass(hwnd, subclass_proc, kSubclassId);
    if (IsWindow(hwnd)) SetMenu(hwnd, nullptr);
    if (bar.accelerators) DestroyAcceleratorTable(bar.accelerators);
  }
}

Status Win32MenuPlatform::set_menu_bar(const std::string& window_label, std::shared_ptr<modules::MenuItem> menu) {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  Win32Window* window = windows_(window_label);
  if (!window) return Error{"window not found"};
  const HWND hwnd = window->hwnd();
  Bar next;
  if (menu) {
    next.native = std::make_unique<NativeMenu>(menu, NativeMenu::Form::Bar, ids_, window_dpi(hwnd));
    next.accelerators = make_accelerator_table(*menu, ids_);
  }
  if (!SetMenu(hwnd, next.native ? next.native->handle() : nullptr)) {
    if (next.accelerators) DestroyAcceleratorTable(next.accelerators);
    return Error{concat({"the menu bar could not be set: error ", std::to_string(GetLastError())})};
  }
  // The client area has changed: the window's host (and the webview in it) follow on WM_SIZE.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  DrawMenuBar(hwnd);
  auto it = bars_.find(hwnd);
  if (it == bars_.end()) {
    SetWindowSubclass(hwnd, subclass_proc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
    it = bars_.emplace(hwnd, Bar{}).first;
  }
  if (it->second.accelerators) DestroyAcceleratorTable(it->second.accelerators);
  it->second = std::move(next);  // the old HMENU is destroyed now that the window has let go of it
  return {};
}

Status Win32MenuPlatform::popup(const std::string& window_label, std::shared_ptr<modules::MenuItem> menu,
                                std::optional<shell::PhysicalPosition> at) {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  if (!windows_(window_label)) return Error{"window not found"};
  loop_.post_to_loop([weak = weak_from_this(), window_label, menu = std::move(menu), at] {
    if (auto self = weak.lock()) self->show_popup(window_label, menu, at);
  });
  return {};
}

void Win32MenuPlatform::show_popup(const std::string& window_label, const std::shared_ptr<modules::MenuItem>& menu,
                                   std::optional<shell::PhysicalPosition> at) {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  Win32Window* window = windows_(window_label);
  if (!window || !open_popups_.empty()) return;  // one pop-up at a time, as Windows allows
  const HWND hwnd = window->hwnd();
  NativeMenu native(menu, NativeMenu::Form::Popup, ids_, window_dpi(hwnd));
  POINT point{};
  if (at) {
    point = {at->x, at->y};
    ClientToScreen(hwnd, &point);
  } else {
    GetCursorPos(&point);
  }
  open_popups_.push_back(&native);
  // Without the foreground the menu would not close when the user clicks elsewhere.
  SetForegroundWindow(hwnd);
  const UINT command = static_cast<UINT>(
      TrackPopupMenuEx(native.handle(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON,
                       point.x, point.y, hwnd, nullptr));
  PostMessageW(hwnd, WM_NULL, 0, 0);
  open_popups_.pop_back();
  if (command) activate(hwnd, command);
}

void Win32MenuPlatform::menu_changed(const modules::MenuItem& item) {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  for (auto& [hwnd, bar] : bars_) {
    if (!bar.native || !bar.native->refresh(item)) continue;
    if (bar.accelerators) DestroyAcceleratorTable(bar.accelerators);
    bar.accelerators = make_accelerator_table(*bar.native->container(), ids_);
    DrawMenuBar(hwnd);
  }
  for (NativeMenu* open : open_popups_) open->refresh(item);
}

HMENU Win32MenuPlatform::menu_bar(HWND window) const {
  auto it = bars_.find(window);
  return it == bars_.end() || !it->second.native ? nullptr : it->second.native->handle();
}

bool Win32MenuPlatform::translate_accelerator(MSG& msg) {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
  // Bit 30: the key was already down. A held combination chooses its item once; its repeats are
  // still taken, so they reach neither the page nor the window.
  const bool repeat = (static_cast<UINT>(msg.lParam) >> 30) & 1;
  return press_accelerator(msg.hwnd, static_cast<UINT>(msg.wParam), held_modifiers(), !repeat);
}

bool Win32MenuPlatform::press_accelerator(HWND window, UINT virtual_key, KeyModifiers modifiers, bool choose) {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  const HWND root = window ? GetAncestor(window, GA_ROOT) : nullptr;
  auto it = bars_.find(root);
  if (it == bars_.end()) return false;
  const WORD command = accelerator_command(it->second.accelerators, virtual_key, modifiers);
  if (!command) return false;
  // Posted: the key may come from inside the webview's key event, which blocks the browser until it
  // returns; the item's action (a dialog, say) runs a turn of the loop later.
  if (choose) PostMessageW(root, WM_COMMAND, MAKEWPARAM(command, 1), 0);
  return true;
}

void Win32MenuPlatform::activate(HWND window, UINT command) {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  auto item = ids_.item(command);
  if (!item || !item->enabled()) return;
  item->activate();
  if (item->item_kind() == modules::MenuKind::Predefined) run_predefined_action(*item, window, loop_);
}

void Win32MenuPlatform::forget(HWND window) {
  auto it = bars_.find(window);
  if (it == bars_.end()) return;
  RemoveWindowSubclass(window, subclass_proc, kSubclassId);
  if (it->second.accelerators) DestroyAcceleratorTable(it->second.accelerators);
  // Windows destroys the menu bar with its window: keep only the model side from doing so again.
  if (it->second.native) SetMenu(window, nullptr);
  bars_.erase(it);
}

LRESULT CALLBACK Win32MenuPlatform::subclass_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
  auto* self = reinterpret_cast<Win32MenuPlatform*>(data);
  // From a menu (high word 0) or an accelerator (1); controls send their own handle in lParam.
  if (msg == WM_COMMAND && lp == 0 && HIWORD(wp) <= 1) {
    if (self->ids_.item(LOWORD(wp))) {
      self->activate(hwnd, LOWORD(wp));
      return 0;
    }
  }
  if (msg == WM_DPICHANGED) {
    // The icons are remade for the monitor the window moved to.
    if (auto it = self->bars_.find(hwnd); it != self->bars_.end() && it->second.native) {
      it->second.native->set_dpi(HIWORD(wp));
      DrawMenuBar(hwnd);
    }
  }
  if (msg == WM_NCDESTROY) {
    self->forget(hwnd);
  }
  return DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace velomarch::windows
