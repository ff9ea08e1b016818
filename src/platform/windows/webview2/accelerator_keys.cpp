#include "platform/windows/webview2/accelerator_keys.hpp"

#include <optional>

namespace velomarch::webview2 {
namespace {

// The key message an accelerator key event stands for; none for releases.
std::optional<MSG> key_down_message(HWND host, COREWEBVIEW2_KEY_EVENT_KIND kind, UINT virtual_key, INT lparam) {
  if (kind != COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN && kind != COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN)
    return std::nullopt;
  MSG msg{};
  msg.hwnd = host;
  msg.message = kind == COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN ? WM_SYSKEYDOWN : WM_KEYDOWN;
  msg.wParam = virtual_key;
  msg.lParam = static_cast<LPARAM>(static_cast<UINT>(lparam));
  msg.time = static_cast<DWORD>(GetMessageTime());
  return msg;
}

}  // namespace

void forward_accelerator_keys(ICoreWebView2Controller* controller, HWND host, windows::Win32EventLoop& loop) {
  VELOMARCH_ASSERT_LOOP_THREAD(loop);
  auto handler = make_handler<AcceleratorKeyPressedHandler>(
      [host, &loop](ICoreWebView2Controller*, ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
        if (!args) return S_OK;
        COREWEBVIEW2_KEY_EVENT_KIND kind = COREWEBVIEW2_KEY_EVENT_KIND_KEY_UP;
        UINT key = 0;
        INT lparam = 0;
        if (FAILED(args->get_KeyEventKind(&kind)) || FAILED(args->get_VirtualKey(&key))) return S_OK;
        args->get_KeyEventLParam(&lparam);
        auto msg = key_down_message(host, kind, key, lparam);
        if (msg && loop.offer_to_filters(*msg)) args->put_Handled(TRUE);
        return S_OK;
      });
  EventRegistrationToken token{};
  // The controller lets go of the handler when it closes; nothing to remove before.
  (void)check_hr(controller->add_AcceleratorKeyPressed(handler.get(), &token),
                 "ICoreWebView2Controller::add_AcceleratorKeyPressed");
}

}  // namespace velomarch::webview2
