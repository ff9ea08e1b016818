#pragma once
// Windows path text, taken apart without asking the file system. Pure. [thread-safe]
#include <optional>
#include <string>
#include <string_view>

namespace velomarch::windows {

// Without a leading "\\?\": "\\?\C:\x" gives "C:\x", and "\\?\UNC\server\share" gives
// "\\server\share" (dropping only the four characters would leave a relative "UNC\..." path).
std::wstring drop_verbatim_prefix(std::wstring_view path);

// The folder that holds the last component of an absolute path ("C:\a\b" gives "C:\a", "C:\a"
// gives "C:\"); nothing for a root ("C:\", "\\server\share").
std::optional<std::wstring> parent_folder(std::wstring_view path);

// A share ("\\server\share\..."), a device or a namespace path ("\\.\...", "\\?\..."): any path
// that begins with two separators. Asking whether such a path exists reaches whatever it names,
// for a share a host that then receives the user's credentials.
bool is_network_or_device_path(std::wstring_view path);

// One argument of a command line, quoted only when it would otherwise split or vanish, the way
// CommandLineToArgvW reads it back.
std::wstring command_line_argument(std::wstring_view argument);

}  // namespace velomarch::windows
