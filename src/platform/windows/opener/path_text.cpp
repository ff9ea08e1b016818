/*
 * Splits and rebuilds Windows path text without touching the file system. root_length finds the
 * prefix that parent_folder never trims into, so a root never yields a parent.
 * drop_verbatim_prefix rewrites "\\?\" forms so the other functions see ordinary drive or share
 * text. command_line_argument encodes one argument for the argv parser, doubling backslashes only
 * where they precede a quote.
 */
#include "platform/windows/opener/path_text.hpp"

namespace velomarch::windows {
namespace {
bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The length of the part no parent can be taken from: "C:\", "C:", "\\server\share\", "\\.\device\", "\".
std::size_t root_length(std::wstring_view p) {
  // A drive-relative "C:x" keeps only the two-character "C:" as its root.
  if (p.size() >= 2 && p[1] == L':') return p.size() >= 3 && is_separator(p[2]) ? 3 : 2;
  if (p.size() >= 2 && is_separator(p[0]) && is_separator(p[1])) {
    // A share's root has two components ("\\server\share"), a device's one ("\\.\name").
    std::size_t i = 2;
    int parts = 2;
    // The "\\.\" and "\\?\" forms skip four characters and then take one component; a share takes
    // server and share.
    if (p.size() >= 4 && (p[2] == L'.' || p[2] == L'?') && is_separator(p[3])) i = 4, parts = 1;
    for (;;) {
      while (i < p.size() && !is_separator(p[i])) ++i;
      if (--parts == 0 || i >= p.size()) break;
      ++i;
    }
    // Worked case "\\server\share\x": the first scan stops at 8, parts drops to 1, the second
    // stops at 14, and 15 is returned, so "\\server\share\" is kept.
    return i < p.size() ? i + 1 : i;
  }
  return !p.empty() && is_separator(p[0]) ? 1 : 0;
}
}  // namespace

std::wstring drop_verbatim_prefix(std::wstring_view path) {
  constexpr std::wstring_view verbatim = L"\\\\?\\";
  constexpr std::wstring_view unc = L"UNC\\";
  if (path.substr(0, verbatim.size()) != verbatim) return std::wstring(path);
  path.remove_prefix(verbatim.size());
  // For example "\\?\UNC\srv\sh" becomes "\\srv\sh".
  if (path.substr(0, unc.size()) == unc) return L"\\\\" + std::wstring(path.substr(unc.size()));
  return std::wstring(path);
}

bool is_network_or_device_path(std::wstring_view path) {
  return path.size() >= 2 && is_separator(path[0]) && is_separator(path[1]);
}

std::optional<std::wstring> parent_folder(std::wstring_view path) {
  const std::size_t root = root_length(path);
  std::size_t end = path.size();
  while (end > root && is_separator(path[end - 1])) --end;
  // Only the root remains after trimming trailing separators.
  if (end <= root) return std::nullopt;
  std::size_t cut = end;
  while (cut > root && !is_separator(path[cut - 1])) --cut;
  while (cut > root && is_separator(path[cut - 1])) --cut;
  // For "C:\a\b" the root is 3 and cut goes back to 5, then 4, giving "C:\a"; for "C:\a" cut stops
  // at the root, giving "C:\".
  return std::wstring(path.substr(0, cut));
}

std::wstring command_line_argument(std::wstring_view argument) {
  // An empty argument is quoted so it survives as "" instead of vanishing.
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos)
    return std::wstring(argument);
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count double only before a quote, the argument's own or the closing one.
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  // Trailing backslashes are doubled so the closing quote is not escaped: `a b\` becomes `"a
  // b\\"`.
  out.append(backslashes * 2, L'\\');
  out += L'"';
  return out;
}

}  // namespace velomarch::windows
