/*
 * Builds and drives one top-level window. create registers the frame and host classes, creates the
 * frame with the object as its creation parameter, then adds the child host, the drop targets, the
 * theme and the record's size before showing it. window_proc ties each HWND to its Win32Window
 * through GWLP_USERDATA and runs handle inside guarded, which turns size, move, focus, DPI, theme
 * and close messages into page events and host notices. WM_NCDESTROY clears both handles and then
 * calls destroyed_.
 */
#include "platform/windows/win32/win32_window.hpp"

#include <windowsx.h>

#include <stdexcept>
#include <utility>

#include "platform/windows/wide_text.hpp"
#include "platform/windows/win32/monitors.hpp"
#include "platform/windows/win32/system_error.hpp"
#include "platform/windows/win32/window_icon.hpp"
#include "platform/windows/win32/window_theme.hpp"

namespace velomarch::windows {
namespace {
constexpr wchar_t kDefaultClass[] = L"Shell Window";
constexpr wchar_t kHostClass[] = L"Shell WebView Host";

RECT window_rect(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return r;
}

DWORD style_for(const WindowRecord& r) {
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  if (r.resizable) style |= WS_THICKFRAME;
  if (r.minimizable) style |= WS_MINIMIZEBOX;
  if (r.maximizable) style |= WS_MAXIMIZEBOX;
  // Without decorations the captioned style is replaced entirely, so minimizable and maximizable
  // have no effect. Example: resizable with decorations false gives WS_POPUP | WS_CLIPCHILDREN |
  // WS_THICKFRAME.
  if (!r.decorations) style = WS_POPUP | WS_CLIPCHILDREN | (r.resizable ? WS_THICKFRAME : 0);
  return style;
}

DWORD ex_style_for(const WindowRecord& r) {
  DWORD ex = r.skip_taskbar ? WS_EX_TOOLWINDOW : WS_EX_APPWINDOW;
  if (r.always_on_top) ex |= WS_EX_TOPMOST;
  return ex;
}

json::value position_json(shell::PhysicalPosition p) { return {{"x", p.x}, {"y", p.y}}; }
json::value size_json(shell::PhysicalSize s) { return {{"width", s.width}, {"height", s.height}}; }
}  // namespace

Win32Window::Win32Window(Win32EventLoop& loop, Options options)
    : loop_(loop),
      record_(std::move(options.record)),
      events_(std::move(options.events)),
      destroyed_(std::move(options.destroyed)),
      host_resized_(std::move(options.host_resized)) {}

std::unique_ptr<Win32Window> Win32Window::create(Win32EventLoop& loop, Options options) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  // Copied out before options is moved into the object, because the constructor does not keep the
  // icon span.
  const std::optional<std::span<const std::uint8_t>> icon_rgba = options.icon_rgba;
  std::unique_ptr<Win32Window> self(new Win32Window(loop, std::move(options)));
  const std::wstring class_name =
      self->record_.window_classname ? widen(*self->record_.window_classname) : kDefaultClass;

  if (icon_rgba) self->icon_ = icon_from_rgba(*icon_rgba, 32, 32);

  WNDCLASSEXW wc{sizeof(wc)};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = window_proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = class_name.c_str();
  // A second window with the same class name finds the class already registered; that error is
  // accepted, and any other failure throws.
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    throw std::runtime_error("failed to register the window class: " + last_error_text());

  WNDCLASSEXW host{sizeof(host)};
  host.lpfnWndProc = host_proc;
  host.hInstance = instance;
  host.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  host.lpszClassName = kHostClass;
  if (!RegisterClassExW(&host) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    throw std::runtime_error("failed to register the webview host class: " + last_error_text());

  const std::wstring title = widen(self->record_.title);
  // self.get() travels as lpCreateParams, and window_proc stores it at WM_NCCREATE, so messages
  // sent during CreateWindowExW already reach handle. The default size is replaced later by
  // size_client_to_record.
  HWND hwnd = CreateWindowExW(ex_style_for(self->record_), class_name.c_str(), title.c_str(), style_for(self->record_),
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance,
                              self.get());
  if (!hwnd) throw std::runtime_error("failed to create the window: " + last_error_text());
  if (self->icon_) {
    SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(self->icon_));
    SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(self->icon_));
  }
  // The host starts at 0 x 0 and is stretched over the client area by fit_host. While host_ is
  // still null, fit_host returns early, which covers the WM_SIZE sent while the frame is created.
  self->host_ = CreateWindowExW(0, kHostClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, hwnd, nullptr,
                                instance, self.get());
  if (!self->host_) throw std::runtime_error("failed to create the webview host window: " + last_error_text());

  if (self->record_.drag_drop_enabled) {
    Win32Window* raw = self.get();
    self->drops_.register_frame(hwnd, self->host_, [raw](std::string_view event, json::value payload) {
      raw->emit(event, std::move(payload));
    });
  }

  self->theme_ = effective_theme(self->record_.theme);
  apply_title_bar_theme(hwnd, self->theme_);
  // is_closable reads this same system-menu state back.
  if (!self->record_.closable) EnableMenuItem(GetSystemMenu(hwnd, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  // Runs once the window exists, because the client size is scaled by the DPI of that window.
  self->size_client_to_record();

  if (self->record_.visible) {
    ShowWindow(hwnd, self->record_.maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    if (self->record_.focus) SetForegroundWindow(hwnd);
    UpdateWindow(hwnd);
  }
  return self;
}

Win32Window::~Win32Window() {
  if (hwnd_) {
    // Clearing the pointer first makes window_proc fall back to DefWindowProcW. WM_DESTROY and
    // WM_NCDESTROY then skip handle, so neither the destroying_ nor the destroyed_ hook fires from
    // here.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
  if (icon_) DestroyIcon(icon_);
}

void Win32Window::claim_file_drops() {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  drops_.claim_children(host_);
}

void Win32Window::size_client_to_record() {
  // The record's size is the client area in logical pixels, scaled by this window's DPI.
  const UINT dpi = dpi_of(hwnd_);
  // Example: width 800 at 144 DPI gives MulDiv(800, 144, 96) = 1200 client pixels. The adjustment
  // then grows the rectangle by that DPI's frame.
  RECT r{0, 0, MulDiv(static_cast<int>(record_.width), dpi, 96), MulDiv(static_cast<int>(record_.height), dpi, 96)};
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE));
  const DWORD ex = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE));
  adjust_window_rect_for_dpi(r, style, ex, dpi);
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  int x = 0, y = 0;
  // The window moves only when both coordinates are set; otherwise Windows' default position
  // stays. Example: x = 100 at 120 DPI puts the outer left edge at 125.
  if (record_.x && record_.y) {
    x = MulDiv(static_cast<int>(*record_.x), dpi, 96);
    y = MulDiv(static_cast<int>(*record_.y), dpi, 96);
  } else {
    flags |= SWP_NOMOVE;  // Windows chose the position
  }
  SetWindowPos(hwnd_, nullptr, x, y, r.right - r.left, r.bottom - r.top, flags);
  fit_host();
}

void Win32Window::fit_host() {
  // Skipped while minimised, so the host keeps its last size instead of collapsing to 0 x 0.
  if (!host_ || IsIconic(hwnd_)) return;
  RECT client{};
  GetClientRect(hwnd_, &client);
  MoveWindow(host_, 0, 0, client.right, client.bottom, TRUE);
  if (host_resized_) host_resized_(client);
}

void Win32Window::emit(std::string_view event, json::value payload) {
  if (events_) events_(event, std::move(payload));
}

LRESULT CALLBACK Win32Window::window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // WM_NCCREATE is the first message that carries the creation parameter. hwnd_ is set here
  // because CreateWindowExW has not yet returned its handle.
  if (msg == WM_NCCREATE) {
    auto* self = static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Messages that arrive before WM_NCCREATE, or after the destructor cleared the pointer, get
  // default handling.
  if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
  return guarded(self->loop_, 0, [&] { return self->handle(msg, wp, lp); });
}

LRESULT CALLBACK Win32Window::host_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT Win32Window::handle(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SIZE:
      // The order keeps notices paired. On minimise the webview hears hidden before fit_host,
      // which then does nothing. On restore the host is resized first and visible is reported
      // afterwards. minimized_ suppresses repeated reports.
      if (wp == SIZE_MINIMIZED && !minimized_) {
        minimized_ = true;
        if (notices_.visibility) notices_.visibility(false);
      }
      fit_host();
      if (wp != SIZE_MINIMIZED && minimized_) {
        minimized_ = false;
        if (notices_.visibility) notices_.visibility(true);
      }
      emit("shell://resize", size_json(inner_size()));
      return 0;
    case WM_MOVE:
      if (notices_.moved) notices_.moved();
      emit("shell://move", position_json(outer_position()));
      return 0;
    case WM_MOVING:
      if (notices_.moved) notices_.moved();
      break;
    case WM_SETFOCUS:
      if (notices_.focused) notices_.focused();
      break;
    // Focus follows the window's activation: keyboard focus moving into the webview's child
    // window (every click on the page) is not a blur.
    case WM_ACTIVATE:
      emit(LOWORD(wp) == WA_INACTIVE ? "shell://blur" : "shell://focus");
      break;
    // lParam is the rectangle Windows suggests for the new DPI. LOWORD(wp) is the new DPI, so 144
    // gives scaleFactor 1.5. The size is read after SetWindowPos, so it is already the new client
    // size.
    case WM_DPICHANGED: {
      const RECT* suggested = reinterpret_cast<const RECT*>(lp);
      SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      emit("shell://scale-change", {{"scaleFactor", LOWORD(wp) / 96.0}, {"size", size_json(inner_size())}});
      return 0;
    }
    case WM_SETTINGCHANGE:
      // Only windows without a theme in their record follow the system. The event fires only when
      // the effective theme actually flips, not on every settings broadcast.
      if (!record_.theme && is_settings_theme_change(lp)) {
        const Theme now = effective_theme(std::nullopt);
        if (now != theme_) {
          theme_ = now;
          apply_title_bar_theme(hwnd_, theme_);
          emit("shell://theme-changed", theme_ == Theme::Dark ? "dark" : "light");
        }
      }
      break;
    case WM_CLOSE: {
      // The hook (the bridge's event bus) decides and emits "shell://close-requested" itself: a
      // page that listens for it closes the window on its own terms.
      shell::CloseDecision decision = shell::CloseDecision::Close;
      if (close_hook_)
        decision = close_hook_();
      else
        emit("shell://close-requested");
      // Returning 0 without calling DefWindowProcW is what keeps the window open for any other
      // decision.
      if (decision == shell::CloseDecision::Close) DestroyWindow(hwnd_);
      return 0;
    }
    case WM_DESTROY:
      // std::exchange empties the hook before calling it, so it runs at most once.
      if (destroying_) std::exchange(destroying_, nullptr)();
      drops_.revoke();
      emit("shell://destroyed");
      forget_full_screen(hwnd_);
      return 0;
    case WM_NCDESTROY: {
      // Last message for this HWND. With the handles cleared, destroy and the destructor skip
      // DestroyWindow. The application's destroyed_ hook posts the removal to the loop, because
      // this object is still inside its own window procedure.
      hwnd_ = nullptr;
      host_ = nullptr;
      if (destroyed_) destroyed_();
      return 0;
    }
  }
  return DefWindowProcW(hwnd_, msg, wp, lp);
}

void Win32Window::destroy() {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  // Bypasses WM_CLOSE, so the close hook is not consulted.
  if (hwnd_) DestroyWindow(hwnd_);
}

double Win32Window::scale_factor() const {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  return dpi_of(hwnd_) / 96.0;
}

shell::PhysicalSize Win32Window::inner_size() const {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  RECT r{};
  GetClientRect(hwnd_, &r);
  return {static_cast<std::uint32_t>(r.right - r.left), static_cast<std::uint32_t>(r.bottom - r.top)};
}

shell::PhysicalPosition Win32Window::inner_position() const {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  POINT p{0, 0};
  ClientToScreen(hwnd_, &p);
  return {p.x, p.y};
}

shell::PhysicalPosition Win32Window::outer_position() const {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  const RECT r = window_rect(hwnd_);
  return {r.left, r.top};
}

shell::PhysicalSize Win32Window::outer_size() const {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  const RECT r = window_rect(hwnd_);
  return {static_cast<std::uint32_t>(r.right - r.left), static_cast<std::uint32_t>(r.bottom - r.top)};
}

bool Win32Window::is_maximized() const {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  return IsZoomed(hwnd_) != FALSE;
}
bool Win32Window::is_minimized() const {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  return IsIconic(hwnd_) != FALSE;
}
bool Win32Window::is_focused() const {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  return GetForegroundWindow() == hwnd_;
}
bool Win32Window::is_fullscreen() const {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  return windowed_style(hwnd_).has_value();
}

// Full screen takes the frame away for a while; the window keeps its settings.
LONG_PTR Win32Window::own_style() const {
  // windowed_style holds the style saved on entering full screen. Outside full screen it is empty,
  // and the live style is read instead.
  return windowed_style(hwnd_).value_or(GetWindowLongPtrW(hwnd_, GWL_STYLE));
}

bool Win32Window::is_decorated() const {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  // WS_CAPTION is two bits, so both must be set. The popup style that style_for gives undecorated
  // windows has neither.
  return (own_style() & WS_CAPTION) == WS_CAPTION;
}
bool Win32Window::is_resizable() const {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  return (own_style() & WS_THICKFRAME) != 0;
}
bool Win32Window::is_maximizable() const {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  return (own_style() & WS_MAXIMIZEBOX) != 0;
}
bool Win32Window::is_minimizable() const {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  return (own_style() & WS_MINIMIZEBOX) != 0;
}
bool Win32Window::is_closable() const {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  const UINT state = GetMenuState(GetSystemMenu(hwnd_, FALSE), SC_CLOSE, MF_BYCOMMAND);
  // GetMenuState returns -1 when there is no SC_CLOSE item, which counts as closable.
  return state == static_cast<UINT>(-1) || !(state & (MF_GRAYED | MF_DISABLED));
}
bool Win32Window::is_visible() const {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  return IsWindowVisible(hwnd_) != FALSE;
}
bool Win32Window::is_enabled() const {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  return IsWindowEnabled(hwnd_) != FALSE;
}
bool Win32Window::is_always_on_top() const {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  return (GetWindowLongPtrW(hwnd_, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

std::string Win32Window::title() const {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  // One extra character leaves room for the terminator. The string is then cut to the count
  // GetWindowTextW copied, which is 0 for an empty title.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd_)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd_, text.data(), static_cast<int>(text.size()))));
  return narrow(text);
}

// Maximising a full-screen window would shrink it to the work area with no frame: the toggle
// (a double click on a drag region) brings it back from full screen instead.
void Win32Window::toggle_maximize() {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  if (is_fullscreen()) return toggle_full_screen(hwnd_);
  ShowWindow(hwnd_, is_maximized() ? SW_RESTORE : SW_MAXIMIZE);
}

// Posted rather than sent, so the caller returns first and the close hook still decides.
void Win32Window::request_close() { PostMessageW(hwnd_, WM_CLOSE, 0, 0); }

std::optional<shell::Monitor> Win32Window::current_monitor() const {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  return monitor_of_window(hwnd_);
}

std::optional<shell::Monitor> Win32Window::primary_monitor() const {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  return windows::primary_monitor();
}

std::vector<shell::Monitor> Win32Window::available_monitors() const {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  return all_monitors();
}

std::optional<shell::Monitor> Win32Window::monitor_from_point(double x, double y) const {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  return monitor_at(x, y);
}

shell::PhysicalPosition Win32Window::cursor_position() const {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  POINT p{};
  GetCursorPos(&p);
  return {p.x, p.y};
}

}  // namespace velomarch::windows
