/*
 * Turns a language identifier, such as the user's default UI language, into its locale name;
 * LCIDToLocaleName counts the terminating null, so one character is dropped.
 */
#include "platform/windows/webview2/user_language.hpp"

namespace velomarch::webview2 {

std::wstring locale_name_of(LANGID language) {
  wchar_t name[32] = {};
  const int n = LCIDToLocaleName(MAKELCID(language, SORT_DEFAULT), name, 32, LOCALE_ALLOW_NEUTRAL_NAMES);
  return n > 1 ? std::wstring(name, static_cast<std::size_t>(n - 1)) : std::wstring();
}

std::wstring user_default_ui_language() { return locale_name_of(GetUserDefaultUILanguage()); }

}  // namespace velomarch::webview2
