/*
 * Keeps a webview sized, shown and focused to match the window that hosts it. fit_to_window copies
 * the host's current state across once. follow_window hooks the window's host notifications so the
 * webview keeps following later changes, then fits once. The callbacks hold only weak references,
 * so a webview that is gone makes them do nothing.
 */
#include "platform/windows/webview2/window_integration.hpp"

namespace velomarch::webview2 {

void fit_to_window(WebView2Webview& webview, windows::Win32Window& window) {
  RECT client{};
  // The host's client area is used, not the outer frame's, so the webview fills only the part of
  // the window the page draws in.
  GetClientRect(window.host(), &client);
  webview.set_bounds(client);
  // Minimised state is read from the frame window, not from the host.
  webview.set_visible(!IsIconic(window.hwnd()));
  window.claim_file_drops();
  // The frame took the focus before this controller existed: the user's typing would go nowhere.
  if (GetActiveWindow() == window.hwnd()) webview.take_focus();
}

void follow_window(const std::shared_ptr<WebView2Webview>& webview, windows::Win32Window& window) {
  // A weak reference, so the window's stored callbacks do not keep the webview alive after its
  // owner drops it.
  const std::weak_ptr<WebView2Webview> weak = webview;
  window.on_host_resized([weak](RECT r) {
    if (auto w = weak.lock()) w->set_bounds(r);
  });
  window.on_host_notices({
      .visibility =
          [weak](bool visible) {
            if (auto w = weak.lock()) w->set_visible(visible);
          },
      .moved =
          [weak] {
            if (auto w = weak.lock()) w->frame_moved();
          },
      .focused =
          [weak] {
            if (auto w = weak.lock()) w->take_focus();
          },
  });
  fit_to_window(*webview, window);
}

}  // namespace velomarch::webview2
