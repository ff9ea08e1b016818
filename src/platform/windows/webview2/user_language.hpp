#pragma once
// The user's default user-interface language as a locale name ("en-US", or a neutral "de").
#include <windows.h>

#include <string>

namespace velomarch::webview2 {

// Empty when Windows has no name for the language.
std::wstring locale_name_of(LANGID language);

std::wstring user_default_ui_language();

}  // namespace velomarch::webview2
