#pragma once
// Windows path text, worked out without asking the file system: "\" or "/" separate, a drive ("C:")
// or a share ("\\server\share") may lead, and results are written with "\". The rules are those
// of Node's path.win32, which is what a page developer already knows. UTF-8 in and out; only
// ASCII characters carry meaning, so other text passes through untouched. Pure. [thread-safe]
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velomarch::windows_path {

bool is_separator(char c);

// "." and ".." folded, separators made "\" and merged, a trailing separator kept; "" gives ".".
std::string normalize(std::string_view path);

// The non-empty parts joined with "\" and normalised; nothing to join gives ".".
std::string join(const std::vector<std::string>& parts);

// An absolute path, from the last absolute part backwards, taking `current_directory` when the
// parts never reach a root. A drive-relative part ("D:x") on another drive than the current
// directory's is taken from that drive's root. No trailing separator except on a root.
std::string resolve(const std::vector<std::string>& parts, std::string_view current_directory);

// The path without its last component, separators as written ("a/b" gives "a"); "." when there
// is none and the path has no root; a root stays itself.
std::string dirname(std::string_view path);

// The last component; with `ext`, without that ending (unless the component is nothing else).
std::string basename(std::string_view path, std::optional<std::string_view> ext = std::nullopt);

// From the last "." of the last component to its end; "" when it has none or starts with its
// only dot (".hidden").
std::string extname(std::string_view path);

// Begins with a separator, or with a drive and a separator ("C:\"). "C:x" is relative.
bool is_absolute(std::string_view path);

}  // namespace velomarch::windows_path
