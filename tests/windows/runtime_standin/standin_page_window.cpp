#include "runtime_standin/standin_page_window.hpp"

#include <string>

#include "runtime_standin/standin_log.hpp"
#include "runtime_standin/standin_modes.hpp"

namespace velomarch::standin {
namespace {

using namespace webview2;

constexpr wchar_t kClass[] = L"VelomarchStandInPage";
PageWindow* hooked = nullptr;  // the one page window whose keys the thread's hook offers

bool is_modifier(UINT key) {
  switch (key) {
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
      return true;
    default:
      return false;
  }
}

// As Microsoft documents AcceleratorKeyPressed: keys pressed with Ctrl or Alt held, and keys that
// type no character; Escape always; Shift never.
bool is_accelerator(UINT key, LPARAM lparam) {
  if (key == VK_SHIFT || key == VK_LSHIFT || key == VK_RSHIFT) return false;
  if (key == VK_ESCAPE) return true;
  if ((GetKeyState(VK_CONTROL) & 0x8000) || (GetKeyState(VK_MENU) & 0x8000) || ((lparam >> 29) & 1)) return true;
  return (MapVirtualKeyW(key, MAPVK_VK_TO_CHAR) & 0x7FFF) == 0;
}

// The browser keeps the keys of the system key menu from its host (only Alt+F4 goes on).
bool page_keeps(UINT msg, WPARAM wp) {
  if (!accelerator_keys_only()) return false;
  if (msg == WM_SYSCHAR) return true;
  if (msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP) return wp != VK_F4;
  return false;
}

ATOM page_class() {
  static const ATOM atom = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kClass;
    return RegisterClassW(&wc);
  }();
  return atom;
}

}  // namespace

PageWindow::PageWindow(HWND parent, ICoreWebView2Controller* sender, const KeyHandlers& handlers)
    : sender_(sender), handlers_(handlers) {
  if (!page_class() || !parent) return;
  hwnd_ = CreateWindowExW(0, kClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent, nullptr, GetModuleHandleW(nullptr),
                          nullptr);
  if (!hwnd_) return;
  SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(window_proc));
  if (!hooked) {
    hook_ = SetWindowsHookExW(WH_KEYBOARD, key_hook, nullptr, GetCurrentThreadId());
    if (hook_) hooked = this;
  }
}

PageWindow::~PageWindow() {
  if (hook_) UnhookWindowsHookEx(hook_);
  if (hooked == this) hooked = nullptr;
  if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

void PageWindow::move(const RECT& bounds) {
  if (hwnd_) MoveWindow(hwnd_, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, TRUE);
}

LRESULT CALLBACK PageWindow::window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_LBUTTONDOWN) {
    SetFocus(hwnd);
    record("Page: clicked, the webview has focus");
    return 0;
  }
  if (page_keeps(msg, wp)) return 0;
  return DefWindowProcW(hwnd, msg, wp, lp);
}

PageWindow* PageWindow::current() { return hooked; }

void PageWindow::take_focus() {
  if (hwnd_) SetFocus(hwnd_);
}

bool PageWindow::has_focus() const { return hwnd_ && GetFocus() == hwnd_; }

LRESULT CALLBACK PageWindow::key_hook(int code, WPARAM wp, LPARAM lp) {
  // HC_NOREMOVE is a look without taking the message: only the taking counts as a key press.
  if (code == HC_ACTION && hooked && hooked->hwnd_ && GetFocus() == hooked->hwnd_ &&
      hooked->offer_key(static_cast<UINT>(wp), lp))
    return 1;  // kept from the program's loop
  return CallNextHookEx(nullptr, code, wp, lp);
}

bool PageWindow::offer_key(UINT virtual_key, LPARAM lparam) {
  const bool released = (lparam >> 31) & 1;
  if (accelerator_keys_only() && !is_accelerator(virtual_key, lparam)) {
    if (!released) record("Page: key " + std::to_string(virtual_key) + " typed into the page");
    return false;
  }
  // With Alt held (or F10) Windows sends the system key messages.
  const bool system = ((lparam >> 29) & 1) || virtual_key == VK_F10;
  const auto kind = released
                        ? (system ? COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_UP : COREWEBVIEW2_KEY_EVENT_KIND_KEY_UP)
                        : (system ? COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN : COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN);
  auto args = ComPtr<fakes::AcceleratorKeyArgs>::adopt(new fakes::AcceleratorKeyArgs(kind, virtual_key, lparam));
  // A handler may close the controller: walk a copy.
  const KeyHandlers handlers = handlers_;
  key_event_running() = true;
  for (const auto& handler : handlers)
    if (handler) handler->Invoke(sender_, args.get());
  key_event_running() = false;
  if (!released && !is_modifier(virtual_key))
    record("Page: key " + std::to_string(virtual_key) +
           (args->handled() ? " handled by the program" : " left to the page"));
  return args->handled();
}

}  // namespace velomarch::standin
