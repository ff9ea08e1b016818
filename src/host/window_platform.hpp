#pragma once
// What a platform makes for the start-up: native windows and their webviews, nothing else. The
// start-up (host/startup.hpp) wires them into the application the same way on every platform.
#include <functional>
#include <memory>
#include <string_view>

#include "config/window_record.hpp"
#include "core/json.hpp"
#include "core/result.hpp"
#include "core/thread_affinity.hpp"
#include "core/url.hpp"
#include "shell/webview.hpp"
#include "shell/window.hpp"

namespace velomarch::host {

// What a native window reports to the application.
struct WindowWiring {
  // The window's own events ("shell://resize", "shell://drag-drop", ...).
  std::function<void(std::string_view event, json::value payload)> events;
  // The window is gone. May be called from inside the window's own procedure.
  std::function<void()> destroyed;
};

class WindowPlatform {
 public:
  virtual ~WindowPlatform() = default;

  // The native window of `record`. Fails with the text that follows "Failed to setup app: ".
  VELOMARCH_LOOP_THREAD virtual Result<std::shared_ptr<shell::Window>> make_window(const WindowRecord& record,
                                                                                   WindowWiring wiring) = 0;
  // The window's webview, before the page set-up; null when the window went away meanwhile.
  VELOMARCH_LOOP_THREAD virtual Result<std::shared_ptr<shell::Webview>> make_webview(shell::Window& window,
                                                                                     const WindowRecord& record) = 0;
  // The page set-up is done: the webview opens its first address.
  VELOMARCH_LOOP_THREAD virtual Status open_page(shell::Webview& webview, const Url& address) = 0;
  // The application's last window has gone.
  VELOMARCH_LOOP_THREAD virtual void last_window_closed() {}
};

}  // namespace velomarch::host
