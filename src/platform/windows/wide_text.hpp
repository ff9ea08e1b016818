#pragma once
// UTF-8 <-> UTF-16 at the Win32 boundary. Invalid input is replaced, never rejected.
#include <string>
#include <string_view>

namespace velomarch::windows {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

}  // namespace velomarch::windows
