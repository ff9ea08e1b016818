#pragma once
// One top-level Win32 window built from its WindowRecord, with a child host window that the
// webview fills. Lives on the event-loop thread.
#include <windows.h>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/window_record.hpp"
#include "core/json.hpp"
#include "platform/windows/win32/full_screen.hpp"
#include "platform/windows/win32/win32_event_loop.hpp"
#include "platform/windows/win32/window_dpi.hpp"
#include "platform/windows/win32/window_drop_targets.hpp"
#include "shell/window.hpp"

namespace velomarch::windows {

// Window events as the page receives them: the event name and its JSON payload.
using WindowEventSink = std::function<void(std::string_view event, json::value payload)>;

class Win32Window final : public shell::Window {
 public:
  struct Options {
    WindowRecord record;
    std::optional<std::span<const std::uint8_t>> icon_rgba;  // 32 x 32 RGBA; the default window icon
    WindowEventSink events;
    std::function<void()> destroyed;         // after the window is gone (the application counts windows)
    std::function<void(RECT)> host_resized;  // the child host's new client rectangle (for the webview)
  };

  // Fails with the system's error text.
  static std::unique_ptr<Win32Window> create(Win32EventLoop& loop, Options options);
  ~Win32Window() override;

  HWND hwnd() const { return hwnd_; }
  HWND host() const { return host_; }

  const std::string& label() const override { return record_.label; }
  double scale_factor() const override;
  shell::PhysicalPosition inner_position() const override;
  shell::PhysicalPosition outer_position() const override;
  shell::PhysicalSize inner_size() const override;
  shell::PhysicalSize outer_size() const override;
  // Full screen through the predefined item (toggle_full_screen); the style queries answer for the
  // window as it will be again when it leaves full screen.
  bool is_fullscreen() const override;
  bool is_minimized() const override;
  bool is_maximized() const override;
  bool is_focused() const override;
  bool is_decorated() const override;
  bool is_resizable() const override;
  bool is_maximizable() const override;
  bool is_minimizable() const override;
  bool is_closable() const override;
  bool is_visible() const override;
  bool is_enabled() const override;
  bool is_always_on_top() const override;
  std::string title() const override;
  Theme theme() const override { return theme_; }
  std::optional<shell::Monitor> current_monitor() const override;
  std::optional<shell::Monitor> primary_monitor() const override;
  std::vector<shell::Monitor> available_monitors() const override;
  std::optional<shell::Monitor> monitor_from_point(double x, double y) const override;
  shell::PhysicalPosition cursor_position() const override;
  void toggle_maximize() override;
  // The hook decides whether a close request closes the window, and emits the event; without a
  // hook the window emits it and closes.
  void on_close_requested(shell::CloseRequestedHook hook) override { close_hook_ = std::move(hook); }
  void destroy() override;

  // Called with the host's client rectangle whenever it changes (the webview follows it).
  void on_host_resized(std::function<void(RECT)> fn) { host_resized_ = std::move(fn); }
  // Called as the window's destruction begins, while the host and its children still exist.
  void on_destroying(std::function<void()> fn) { destroying_ = std::move(fn); }

  // What the webview in the host must hear of the frame. While minimised the host keeps its last
  // size (no 0 x 0) and the webview is told it is hidden; every move is passed on; the frame getting
  // the keyboard focus (activation included) hands it on to the webview.
  struct HostNotices {
    std::function<void(bool visible)> visibility;
    std::function<void()> moved;
    std::function<void()> focused;
  };
  void on_host_notices(HostNotices notices) { notices_ = std::move(notices); }

  // Sends WM_CLOSE the way the frame's close button does.
  void request_close();

  // Files dropped on windows the webview has made inside the host reach the page too: those windows
  // get the frame's drop target in place of their own. Call once the webview exists.
  VELOMARCH_LOOP_THREAD void claim_file_drops();

 private:
  Win32Window(Win32EventLoop& loop, Options options);
  static LRESULT CALLBACK window_proc(HWND, UINT, WPARAM, LPARAM);
  static LRESULT CALLBACK host_proc(HWND, UINT, WPARAM, LPARAM);
  LRESULT handle(UINT msg, WPARAM wp, LPARAM lp);
  LONG_PTR own_style() const;
  void emit(std::string_view event, json::value payload = nullptr);
  void size_client_to_record();
  void fit_host();

  Win32EventLoop& loop_;
  WindowRecord record_;
  WindowEventSink events_;
  std::function<void()> destroyed_;
  std::function<void(RECT)> host_resized_;
  HostNotices notices_;
  bool minimized_ = false;
  std::function<void()> destroying_;
  shell::CloseRequestedHook close_hook_;
  HWND hwnd_ = nullptr;
  HWND host_ = nullptr;
  HICON icon_ = nullptr;
  WindowDropTargets drops_;
  Theme theme_ = Theme::Light;
};

}  // namespace velomarch::windows
