/*
 * Chooses light or dark from a theme fixed by the window record, or else from the user's settings,
 * and applies it to a window's title bar through DWM. effective_theme reads the app colour setting
 * from the registry, and high contrast forces light. apply_title_bar_theme picks the DWM attribute
 * number by OS build, which is read from ntdll on every call.
 */
#include "platform/windows/win32/window_theme.hpp"

#include <dwmapi.h>

#include "platform/windows/system_function.hpp"

namespace velomarch::windows {
namespace {
bool apps_use_dark_mode() {
  // A missing value or a failed read counts as light, because only a successful read of 0 means
  // dark.
  DWORD value = 1, size = sizeof(value);
  const LSTATUS s = RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                                 L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
  return s == ERROR_SUCCESS && value == 0;
}

bool high_contrast_on() {
  HIGHCONTRASTW hc{sizeof(hc)};
  return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(hc), &hc, 0) && (hc.dwFlags & HCF_HIGHCONTRASTON);
}

DWORD windows_build() {
  // GetVersionEx lies without a compatibility manifest; ntdll's RtlGetVersion does not.
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
  const auto fn = system_function<RtlGetVersionFn>(L"ntdll.dll", "RtlGetVersion");
  OSVERSIONINFOW v{sizeof(v)};
  // Build 0 when the lookup or the call fails, so apply_title_bar_theme then returns without
  // touching the window.
  return fn && fn(&v) == 0 ? v.dwBuildNumber : 0;
}
}  // namespace

Theme effective_theme(const std::optional<Theme>& fixed) {
  if (fixed) return *fixed;
  return apps_use_dark_mode() && !high_contrast_on() ? Theme::Dark : Theme::Light;
}

void apply_title_bar_theme(HWND window, Theme theme) {
  const DWORD build = windows_build();
  if (build < 17763) return;
  // The attribute moved from 19 to 20 with Windows 10 20H1 (build 18985).
  const DWORD attribute = build >= 18985 ? 20 : 19;
  const BOOL dark = theme == Theme::Dark;
  DwmSetWindowAttribute(window, attribute, &dark, sizeof(dark));
}

bool is_settings_theme_change(LPARAM lparam) {
  const auto* area = reinterpret_cast<const wchar_t*>(lparam);
  // The lparam of WM_SETTINGCHANGE may be null; that case is not a theme change.
  return area && lstrcmpW(area, L"ImmersiveColorSet") == 0;
}

}  // namespace velomarch::windows
