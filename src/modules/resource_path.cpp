/*
 * Splits a page's resource path into checked components. It strips a leading drive, marks a root,
 * drops "." and turns ".." into "_up_". It refuses any component Windows could read as a device, a
 * stream or some other name that is not a file. The first refused component ends the split and
 * returns its reason.
 */
#include "modules/resource_path.hpp"

#include <array>

#include "core/ascii.hpp"
#include "core/windows_path.hpp"

namespace velomarch::modules {
namespace {

constexpr std::string_view kUp = "_up_";
constexpr std::string_view kRoot = "_root_";

Error refused(std::string_view reason) {
  std::string text = "invalid resource path: ";
  text += reason;
  return Error{std::move(text)};
}

// `text` in double quotes, then `what`.
Error refused(std::string_view text, std::string_view what) {
  std::string reason = "\"";
  reason += text;
  reason += "\" ";
  reason += what;
  return refused(reason);
}

// Windows opens these devices whatever folder and extension are written around them.
bool is_device_name(std::string_view component) {
  static constexpr std::array<std::string_view, 30> names = {
      "CON",       "PRN",       "AUX",       "NUL",       "COM1",   "COM2",   "COM3",      "COM4",
      "COM5",      "COM6",      "COM7",      "COM8",      "COM9",   "LPT1",   "LPT2",      "LPT3",
      "LPT4",      "LPT5",      "LPT6",      "LPT7",      "LPT8",   "LPT9",   "COM\u00b9", "COM\u00b2",
      "COM\u00b3", "LPT\u00b9", "LPT\u00b2", "LPT\u00b3", "CONIN$", "CONOUT$"};
  // Only the part before the first dot counts, with trailing blanks trimmed, so "nul .txt" and
  // "Com1.log" both name devices once ASCII upper-cased.
  std::string_view stem = component.substr(0, component.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  const std::string upper = ascii::to_upper(stem);
  for (std::string_view name : names)
    if (upper == name) return true;
  return false;
}

Status check_component(std::string_view component) {
  for (unsigned char c : component) {
    if (c < 0x20 || c == 0x7f) return refused("control characters are not allowed");
    // ':' is in this set, which keeps out drive colons inside the path and alternate data streams.
    if (std::string_view("<>:\"|?*").find(static_cast<char>(c)) != std::string_view::npos)
      return refused(std::string(1, static_cast<char>(c)), "is not allowed in a file name");
  }
  // Windows trims trailing dots and blanks, so such a name could come to mean "." or "..".
  if (component.find_first_not_of(". ") == std::string_view::npos) return refused(component, "is not a file name");
  if (is_device_name(component)) return refused(component, "names a device");
  return {};
}

}  // namespace

Result<std::vector<std::string>> resource_components(std::string_view path) {
  std::vector<std::string> out;
  // The drive goes first, so "C:\x" becomes "\x" and still gets the root marker, while "C:x"
  // becomes just "x".
  if (path.size() >= 2 && path[1] == ':' && ascii::is_alpha(path[0])) path.remove_prefix(2);
  if (!path.empty() && windows_path::is_separator(path.front())) out.emplace_back(kRoot);

  std::size_t begin = 0;
  // Looping while begin <= size also visits the empty piece after a trailing separator; empty
  // pieces from doubled separators are skipped, so "/a//b/" gives _root_, a, b.
  while (begin <= path.size()) {
    std::size_t end = begin;
    while (end < path.size() && !windows_path::is_separator(path[end])) ++end;
    const std::string_view component = path.substr(begin, end - begin);
    begin = end + 1;
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      out.emplace_back(kUp);
      continue;
    }
    if (auto checked = check_component(component); !checked) return Error{checked.error()};
    out.emplace_back(component);
  }
  return out;
}

}  // namespace velomarch::modules
