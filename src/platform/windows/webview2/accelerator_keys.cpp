#include "platform/windows/webview2/accelerator_keys.hpp"

#include <cwctype>
#include <memory>
#include <optional>

#include "platform/windows/hresult.hpp"
#include "shell/key_routing.hpp"

namespace velomarch::webview2 {
namespace {

bool held(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// The character a key types without Shift on the current layout, lower case; 0 for none.
wchar_t key_character(UINT virtual_key) {
  const UINT c = MapVirtualKeyW(virtual_key, MAPVK_VK_TO_CHAR) & 0x7FFF;
  return c ? static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))) : 0;
}

// Whether an item of the menu bar has `c` as its mnemonic, as the system key menu would find it.
bool bar_has_mnemonic(HWND frame, wchar_t c) {
  const HMENU bar = c ? GetMenu(frame) : nullptr;
  if (!bar) return false;
  const int count = GetMenuItemCount(bar);
  for (int i = 0; i < count; ++i) {
    wchar_t text[256] = {};
    if (GetMenuStringW(bar, static_cast<UINT>(i), text, 256, MF_BYPOSITION) <= 0) continue;
    for (const wchar_t* p = text; *p; ++p) {
      if (*p != L'&') continue;
      if (*++p == L'\0') break;
      if (*p != L'&' && std::towlower(static_cast<wint_t>(*p)) == static_cast<wint_t>(c)) return true;
    }
  }
  return false;
}

struct KeyEvent {
  shell::KeyPress press;
  MSG message;  // what the loop would have seen
};

std::optional<KeyEvent> read_key(ICoreWebView2AcceleratorKeyPressedEventArgs* args, HWND host) {
  COREWEBVIEW2_KEY_EVENT_KIND kind = COREWEBVIEW2_KEY_EVENT_KIND_KEY_UP;
  UINT key = 0;
  INT lparam = 0;
  if (!args || windows::check_hr(args->get_KeyEventKind(&kind), "get_KeyEventKind") ||
      windows::check_hr(args->get_VirtualKey(&key), "get_VirtualKey"))
    return std::nullopt;
  args->get_KeyEventLParam(&lparam);
  COREWEBVIEW2_PHYSICAL_KEY_STATUS status{};
  const bool has_status = !windows::check_hr(args->get_PhysicalKeyStatus(&status), "get_PhysicalKeyStatus");
  const auto bits = static_cast<UINT>(lparam);
  KeyEvent event{};
  event.press.virtual_key = key;
  event.press.down = kind == COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN || kind == COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN;
  event.press.repeat = event.press.down && (has_status ? status.WasKeyDown != FALSE : ((bits >> 30) & 1) != 0);
  event.press.ctrl = held(VK_CONTROL);
  event.press.alt = held(VK_MENU) || (has_status && status.IsMenuKeyDown);
  event.press.shift = held(VK_SHIFT);
  const bool system = kind == COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN || kind == COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_UP;
  event.message.hwnd = host;
  event.message.message = event.press.down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  event.message.wParam = key;
  event.message.lParam = static_cast<LPARAM>(bits);
  event.message.time = static_cast<DWORD>(GetMessageTime());
  return event;
}

}  // namespace

void forward_accelerator_keys(ICoreWebView2Controller* controller, HWND host, windows::Win32EventLoop& loop) {
  VELOMARCH_ASSERT_LOOP_THREAD(loop);
  auto router = std::make_shared<shell::KeyRouter>();
  auto handler = make_handler<AcceleratorKeyPressedHandler>(
      [host, &loop, router](ICoreWebView2Controller*, ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
        auto event = read_key(args, host);
        if (!event) return S_OK;
        const HWND frame = GetAncestor(host, GA_ROOT);
        shell::KeyFacts facts;
        facts.menu_bar = GetMenu(frame) != nullptr;
        // A menu filter that knows the combination posts its command (not for repeats) and says so.
        facts.menu_combination = event->press.down && loop.offer_to_filters(event->message);
        if (event->press.alt && !event->press.ctrl) {
          const wchar_t c = key_character(event->press.virtual_key);
          if (bar_has_mnemonic(frame, c)) facts.mnemonic = static_cast<char16_t>(c);
        }
        const shell::KeyDecision decision = router->route(event->press, facts);
        if (decision.handled) args->put_Handled(TRUE);
        // As the frame's own default handling of these keys would ask for it; run after we return.
        if (decision.action == shell::KeyAction::SystemMenu)
          PostMessageW(frame, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(decision.character));
        return S_OK;
      });
  EventRegistrationToken token{};
  // The controller lets go of the handler when it closes; nothing to remove before.
  (void)windows::check_hr(controller->add_AcceleratorKeyPressed(handler.get(), &token),
                          "ICoreWebView2Controller::add_AcceleratorKeyPressed");
}

}  // namespace velomarch::webview2
