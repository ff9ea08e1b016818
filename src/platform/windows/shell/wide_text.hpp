#pragma once
// UTF-8 <-> UTF-16 at the Win32 boundary, and the text of the last system error.
#include <windows.h>

#include <string>
#include <string_view>

namespace velomarch::win {
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);
// FormatMessage's text for `code`, trimmed, with the number: "Access is denied. (os error 5)".
std::string error_text(DWORD code);
inline std::string last_error_text() { return error_text(GetLastError()); }
}  // namespace velomarch::win
