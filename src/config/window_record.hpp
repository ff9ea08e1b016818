#pragma once
// The definition of one window, fixed at build time.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "core/url.hpp"

namespace velomarch {

// Where a window's page comes from: an app path (any text that is not a URL), an external http(s)
// URL, or a URL of another scheme. The last two are used unchanged.
struct PageAddress {
  enum class Kind { AppPath, External, OtherScheme };
  Kind kind = Kind::AppPath;
  std::string text = "index.html";

  static PageAddress from_text(std::string_view text);
};

enum class Theme { Light, Dark };
enum class TitleBarStyle { Visible, Transparent, Overlay };
enum class ScrollBarStyle { Default, FluentOverlay };
enum class BackgroundThrottling { Disabled, Suspend, Throttle };

struct OverflowMargin {
  std::uint32_t width = 0, height = 0;
};
using PreventOverflow = std::variant<bool, OverflowMargin>;

struct LogicalPosition {
  double x = 0, y = 0;
};
struct Color {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
};
struct WindowEffects {};  // never set in this program; kept so the record has every field

struct WindowRecord {
  std::string label = "main";
  bool create = true;
  PageAddress url;
  std::optional<std::string> user_agent;
  bool drag_drop_enabled = true;
  bool center = false;
  std::optional<double> x, y;
  double width = 800, height = 600;
  std::optional<double> min_width, min_height, max_width, max_height;
  std::optional<PreventOverflow> prevent_overflow;
  bool resizable = true, maximizable = true, minimizable = true, closable = true;
  std::string title = "Shell App";
  bool fullscreen = false;
  bool focus = true, focusable = true;
  bool transparent = false, maximized = false, visible = true, decorations = true;
  bool always_on_bottom = false, always_on_top = false, visible_on_all_workspaces = false;
  bool content_protected = false, skip_taskbar = false;
  std::optional<std::string> window_classname;
  std::optional<Theme> theme;
  TitleBarStyle title_bar_style = TitleBarStyle::Visible;
  std::optional<LogicalPosition> traffic_light_position;
  bool hidden_title = false, accept_first_mouse = false;
  std::optional<std::string> tabbing_identifier;
  std::optional<std::string> additional_browser_args;
  bool shadow = true;
  std::optional<WindowEffects> window_effects;
  bool incognito = false;
  std::optional<std::string> parent;
  std::optional<Url> proxy_url;
  bool zoom_hotkeys_enabled = false, browser_extensions_enabled = false, use_https_scheme = false;
  std::optional<bool> devtools;
  std::optional<Color> background_color;
  std::optional<BackgroundThrottling> background_throttling;
  bool javascript_disabled = false;
  bool allow_link_preview = true;
  bool disable_input_accessory_view = false;
  std::optional<std::string> data_directory;
  std::optional<std::array<std::uint8_t, 16>> data_store_identifier;
  ScrollBarStyle scroll_bar_style = ScrollBarStyle::Default;
  std::optional<std::string> activity_name, created_by_activity_name, requested_by_scene_identifier;
  bool general_autofill_enabled = true;
};

// This build's main window.
WindowRecord main_window_record();

// The shell's own app-content origin.
inline constexpr std::string_view kAppContentHttp = "http://shell.localhost";
inline constexpr std::string_view kAppContentHttps = "https://shell.localhost";

// The URL a window's webview opens first.
Url resolve_page_address(const PageAddress& address, bool use_https_scheme, const std::optional<Url>& frontend);

}  // namespace velomarch
