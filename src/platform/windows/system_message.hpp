#pragma once
// The one reading of the system's message table: every error text that carries Windows' own words
// (error codes, HRESULTs) takes them from here and only adds its own frame around them.
#include <windows.h>

#include <string>

namespace velomarch::windows {

// FormatMessage's text for `code` in UTF-8, without the line end Windows puts after it; empty when
// the system has no message for the code.
std::string system_message(DWORD code);

}  // namespace velomarch::windows
