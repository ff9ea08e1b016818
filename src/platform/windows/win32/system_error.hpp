#pragma once
// The text of a Windows error code, as fatal messages and error replies carry it.
#include <windows.h>

#include <string>

namespace velomarch::windows {
// FormatMessage's text for `code`, trimmed, with the number: "Access is denied. (os error 5)".
std::string error_text(DWORD code);
inline std::string last_error_text() { return error_text(GetLastError()); }
}  // namespace velomarch::windows
