/*
 * Handles Windows paths as plain strings, with "\" and "/" both counting as separators. normalize,
 * resolve and dirname first split off a root: a drive such as "c:", a "\\server\share" or "\\.\"
 * prefix found by share_root, or a leading separator. normalize and resolve pass the rest to
 * fold_components, and join hands its concatenation to normalize. basename and extname scan back
 * from the end, skipping only a leading drive.
 */
#include "core/windows_path.hpp"

#include "core/ascii.hpp"
#include "core/text_concat.hpp"

namespace velomarch::windows_path {
namespace {

bool has_drive(std::string_view p) { return p.size() >= 2 && ascii::is_alpha(p[0]) && p[1] == ':'; }

bool separator_at(std::string_view p, std::size_t i) { return i < p.size() && is_separator(p[i]); }

// "\\server\share" at the start of a path that begins with two separators: `end` is where the
// share's name ends. Nothing unless both names are there.
struct ShareRoot {
  std::string_view server, share;
  std::size_t end = 0;
  // "\\.\name" and "\\?\name": the root is only the first four characters.
  bool is_device_namespace() const { return server == "." || server == "?"; }
};

// Scans past the server name, the separators after it, then the share name, so "\\srv\sh\x" gives
// server "srv", share "sh" and end 8. Fails when the server name is empty or only separators
// follow it.
std::optional<ShareRoot> share_root(std::string_view p) {
  std::size_t j = 2;
  while (j < p.size() && !is_separator(p[j])) ++j;
  if (j >= p.size() || j == 2) return std::nullopt;
  const std::string_view server = p.substr(2, j - 2);
  while (j < p.size() && is_separator(p[j])) ++j;
  if (j >= p.size()) return std::nullopt;
  const std::size_t share_begin = j;
  while (j < p.size() && !is_separator(p[j])) ++j;
  return ShareRoot{server, p.substr(share_begin, j - share_begin), j};
}

// A legacy device name before the path's first colon ("CON:", "com1:"): such a path names the
// device, so normalising keeps it from reading as something else.
bool is_reserved_device(std::string_view path, std::size_t colon) {
  static constexpr std::string_view names[] = {
      "CON",  "PRN",  "AUX",       "NUL",       "COM1",      "COM2",      "COM3",      "COM4",     "COM5", "COM6",
      "COM7", "COM8", "COM9",      "LPT1",      "LPT2",      "LPT3",      "LPT4",      "LPT5",     "LPT6", "LPT7",
      "LPT8", "LPT9", "COM\u00b9", "COM\u00b2", "COM\u00b3", "LPT\u00b9", "LPT\u00b2", "LPT\u00b3"};
  // The whole text before the colon is upper-cased and compared, so "com1:" matches but "con.txt:"
  // does not.
  const std::string name = ascii::to_upper(path.substr(0, colon));
  for (std::string_view reserved : names)
    if (name == reserved) return true;
  return false;
}

std::string share_device(const ShareRoot& root) { return concat({"\\\\", root.server, "\\", root.share}); }

// Folds "." and ".." in a path without its root and merges separators. With `above_root`,
// ".." that cannot be folded are kept; otherwise they are dropped.
std::string fold_components(std::string_view path, bool above_root) {
  std::string res;
  std::size_t last_segment_length = 0;
  std::ptrdiff_t last_slash = -1;
  int dots = 0;
  char code = 0;
  // Runs one step past the end with a virtual '/', so the last component is closed like the
  // others; a path that already ends in a separator has nothing left to close.
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size())
      code = path[i];
    else if (is_separator(code))
      break;
    else
      code = '/';
    const auto at = static_cast<std::ptrdiff_t>(i);
    if (!is_separator(code)) {
      // dots counts a component that is all dots so far and drops to -1 at the first other
      // character, so only "." and ".." give 1 and 2.
      dots = (code == '.' && dots != -1) ? dots + 1 : -1;
      continue;
    }
    if (last_slash == at - 1 || dots == 1) {
      // an empty or "." component
    } else if (dots == 2) {
      // A last segment of exactly ".." came from an earlier ".." that could not be folded, and
      // this one cannot cancel it.
      const bool res_is_dotdot = res.size() >= 2 && last_segment_length == 2 && res.ends_with("..");
      if (!res_is_dotdot && !res.empty()) {
        const auto cut = res.size() > 2 ? res.rfind('\\') : std::string::npos;
        if (cut == std::string::npos) {
          res.clear();
          last_segment_length = 0;
        } else {
          res.resize(cut);
          const auto prior = res.rfind('\\');
          last_segment_length = prior == std::string::npos ? res.size() : res.size() - 1 - prior;
        }
        last_slash = at;
        dots = 0;
        continue;
      }
      // With above_root, "a/../../b" gives "..\b"; without it, the same path gives "b".
      if (above_root) {
        res += res.empty() ? ".." : "\\..";
        last_segment_length = 2;
      }
    } else {
      const auto segment = path.substr(static_cast<std::size_t>(last_slash + 1), i - (last_slash + 1));
      if (!res.empty()) res += '\\';
      res += segment;
      last_segment_length = segment.size();
    }
    last_slash = at;
    dots = 0;
  }
  return res;
}

}  // namespace

bool is_separator(char c) { return c == '\\' || c == '/'; }

std::string normalize(std::string_view path) {
  const std::size_t len = path.size();
  if (len == 0) return ".";
  if (len == 1) return path[0] == '/' ? "\\" : std::string(path);

  std::size_t root_end = 0;
  std::optional<std::string> device;
  bool absolute = false;
  if (is_separator(path[0])) {
    absolute = true;
    if (is_separator(path[1])) {
      if (auto root = share_root(path)) {
        if (root->is_device_namespace()) {
          device = concat({"\\\\", root->server});
          root_end = 4;
        } else if (root->end == len) {
          return concat({share_device(*root), "\\"});
        } else {
          device = share_device(*root);
          root_end = root->end;
        }
      }
    } else {
      root_end = 1;
    }
  } else if (has_drive(path)) {
    device = std::string(path.substr(0, 2));
    root_end = 2;
    if (separator_at(path, 2)) absolute = true, root_end = 3;
  } else if (const auto colon = path.find(':'); colon != std::string_view::npos && is_reserved_device(path, colon)) {
    // A reserved device name before the first colon is a root even without a drive letter, so
    // "CON:x" keeps "CON:".
    device = std::string(path.substr(0, colon + 1));
    root_end = colon + 1;
  }

  // Relative paths keep ".." that climb above their start and absolute ones drop them: "../a"
  // gives "..\a", while "/../a" gives "\a".
  std::string tail = root_end < len ? fold_components(path.substr(root_end), !absolute) : std::string();
  // A relative path that folds away entirely becomes ".", so "a/.." gives "." and "c:a/.." gives
  // "c:.".
  if (tail.empty() && !absolute) tail.push_back('.');
  if (!tail.empty() && is_separator(path[len - 1])) tail += '\\';
  // Folding must not turn a relative path into one Windows reads as a drive ("a/../c:x" is not
  // "c:x") or a stream of one ("x:" and "x:\").
  if (!absolute && !device && path.find(':') != std::string_view::npos) {
    if (has_drive(tail)) return concat({".\\", tail});
    // A colon at the end or before a separator would also read as a root once folded, so "ab:/c"
    // gives ".\ab:\c".
    for (auto colon = path.find(':'); colon != std::string_view::npos; colon = path.find(':', colon + 1))
      if (colon == len - 1 || is_separator(path[colon + 1])) return concat({".\\", tail});
  }
  // Only the reserved-device root reaches this, since any other root puts a separator or a lone
  // drive letter before the first colon; "CON:x" gives ".\CON:x".
  if (const auto colon = path.find(':'); colon != std::string_view::npos && is_reserved_device(path, colon))
    return concat({".\\", device.value_or(""), tail});
  if (!device) return absolute ? concat({"\\", tail}) : tail;
  return absolute ? concat({*device, "\\", tail}) : concat({*device, tail});
}

std::string join(const std::vector<std::string>& parts) {
  std::string joined;
  const std::string* first = nullptr;
  for (const auto& part : parts) {
    if (part.empty()) continue;
    if (!first)
      first = &part;
    else
      joined += '\\';
    joined += part;
  }
  if (!first) return ".";

  // A share root must come from the first part alone: "\\" + "server" is not "\\server".
  bool needs_replace = true;
  std::size_t slashes = 0;
  // Counts up to three leading separators of the first part. Exactly two followed by a name, as in
  // "//srv", are left alone as a share root.
  if (is_separator((*first)[0])) {
    ++slashes;
    if (separator_at(*first, 1)) {
      ++slashes;
      if (first->size() > 2) {
        if (is_separator((*first)[2]))
          ++slashes;
        else
          needs_replace = false;
      }
    }
  }
  if (needs_replace) {
    while (slashes < joined.size() && is_separator(joined[slashes])) ++slashes;
    // In any other case a run of two or more leading separators collapses to one, so {"//", "srv"}
    // joins to "\srv" and not to a share.
    if (slashes >= 2) joined = concat({"\\", std::string_view(joined).substr(slashes)});
  }
  return normalize(joined);
}

std::string resolve(const std::vector<std::string>& parts, std::string_view current_directory) {
  std::string resolved_device;
  std::string resolved_tail;
  bool resolved_absolute = false;

  // Walks the parts from last to first, then the current directory (i == -1). Each tail is
  // prepended until an absolute path with a device is reached.
  for (auto i = static_cast<std::ptrdiff_t>(parts.size()) - 1; i >= -1; --i) {
    std::string path;
    if (i >= 0) {
      path = parts[static_cast<std::size_t>(i)];
      if (path.empty()) continue;
    } else {
      // After a drive-relative part such as "d:x", a current directory "c:\w" on another drive is
      // replaced by "d:\", so resolve({"d:x"}, "c:\w") gives "d:\x".
      path = std::string(current_directory);
      // A drive-relative path on another drive than the current directory's starts at that root.
      if (!resolved_device.empty() && !ascii::iequals(path.substr(0, 2), resolved_device) && path.size() > 2 &&
          path[2] == '\\')
        path = concat({resolved_device, "\\"});
    }

    const std::size_t len = path.size();
    std::size_t root_end = 0;
    std::string device;
    bool absolute = false;
    if (len == 1) {
      if (is_separator(path[0])) root_end = 1, absolute = true;
    } else if (len > 1 && is_separator(path[0])) {
      absolute = true;
      if (is_separator(path[1])) {
        if (auto root = share_root(path)) {
          device = root->is_device_namespace() ? concat({"\\\\", root->server}) : share_device(*root);
          root_end = root->is_device_namespace() ? 4 : root->end;
        }
      } else {
        root_end = 1;
      }
    } else if (has_drive(path)) {
      device = path.substr(0, 2);
      root_end = 2;
      if (separator_at(path, 2)) absolute = true, root_end = 3;
    }

    // The first part met from the right that names a device fixes the device; parts naming any
    // other device are skipped whole.
    if (!device.empty()) {
      if (resolved_device.empty())
        resolved_device = device;
      else if (!ascii::iequals(device, resolved_device))
        continue;
    }
    if (resolved_absolute) {
      // An absolute path without a device still takes one from further left: {"c:", "\x"} gives
      // "c:\x", and "c:" adds nothing to the tail.
      if (!resolved_device.empty()) break;
    } else {
      resolved_tail = concat({std::string_view(path).substr(root_end), "\\", resolved_tail});
      resolved_absolute = absolute;
      if (absolute && !resolved_device.empty()) break;
    }
  }

  resolved_tail = fold_components(resolved_tail, !resolved_absolute);
  if (resolved_absolute) return concat({resolved_device, "\\", resolved_tail});
  std::string out = resolved_device + resolved_tail;
  return out.empty() ? "." : out;
}

std::string dirname(std::string_view path) {
  const std::size_t len = path.size();
  if (len == 0) return ".";
  if (len == 1) return is_separator(path[0]) ? std::string(path) : ".";

  std::optional<std::size_t> root_end;
  std::size_t offset = 0;
  if (is_separator(path[0])) {
    root_end = offset = 1;
    if (is_separator(path[1])) {
      if (auto root = share_root(path)) {
        if (root->end == len) return std::string(path);
        // A share root with more after it counts up to and including its separator, so "\\s\h\x"
        // gives "\\s\h\".
        root_end = offset = root->end + 1;
      }
    }
  } else if (has_drive(path)) {
    root_end = offset = separator_at(path, 2) ? 3 : 2;
  }

  std::optional<std::size_t> end;
  bool matched_slash = true;
  // From the end, trailing separators are skipped, then the last component; end is the separator
  // before it, so "c:\a\b\" gives "c:\a".
  for (std::size_t i = len; i-- > offset;) {
    if (is_separator(path[i])) {
      if (!matched_slash) {
        end = i;
        break;
      }
    } else {
      matched_slash = false;
    }
  }
  // With no separator before the last component, the root itself is the result: "c:\a" gives
  // "c:\", and a rootless "a" gives ".".
  if (!end) {
    if (!root_end) return ".";
    end = root_end;
  }
  return std::string(path.substr(0, *end));
}

std::string basename(std::string_view path, std::optional<std::string_view> ext) {
  std::size_t start = has_drive(path) ? 2 : 0;
  std::optional<std::size_t> end;
  bool matched_slash = true;

  // An empty ext, or one longer than the path, is ignored and the plain scan below runs.
  if (ext && !ext->empty() && ext->size() <= path.size()) {
    if (*ext == path) return "";
    // Walks back once, finding the component and matching `ext` against its end on the way.
    std::ptrdiff_t ext_index = static_cast<std::ptrdiff_t>(ext->size()) - 1;
    std::optional<std::size_t> first_non_slash_end;
    for (std::size_t i = path.size(); i-- > start;) {
      const char c = path[i];
      if (is_separator(c)) {
        if (!matched_slash) {
          start = i + 1;
          break;
        }
        continue;
      }
      if (!first_non_slash_end) matched_slash = false, first_non_slash_end = i + 1;
      if (ext_index >= 0) {
        if (c == (*ext)[static_cast<std::size_t>(ext_index)]) {
          // Once every character of ext has matched, end is where ext begins: "a\b.txt" with
          // ".txt" stops at 3 and gives "b". Trailing separators are skipped first, so "b.txt/"
          // gives "b" too.
          if (--ext_index == -1) end = i;
        } else {
          ext_index = -1;
          end = first_non_slash_end;
        }
      }
    }
    // A component that is only the tail of `ext` is kept whole, without trailing separators.
    if (!end || start == *end) end = first_non_slash_end;
    if (!end) return "";
    return std::string(path.substr(start, *end - start));
  }

  // end is just past the last non-separator and start just past the separator before it, so "c:x"
  // gives "x" and "c:" gives "".
  for (std::size_t i = path.size(); i-- > start;) {
    if (is_separator(path[i])) {
      if (!matched_slash) {
        start = i + 1;
        break;
      }
    } else if (!end) {
      matched_slash = false;
      end = i + 1;
    }
  }
  if (!end) return "";
  return std::string(path.substr(start, *end - start));
}

std::string extname(std::string_view path) {
  std::size_t start = has_drive(path) ? 2 : 0;
  std::size_t start_part = start;
  std::optional<std::size_t> start_dot, end;
  bool matched_slash = true;
  // 0: no character before the last dot yet; 1: only dots before it; -1: something else.
  int pre_dot_state = 0;
  for (std::size_t i = path.size(); i-- > start;) {
    const char c = path[i];
    if (is_separator(c)) {
      if (!matched_slash) {
        start_part = i + 1;
        break;
      }
      continue;
    }
    if (!end) matched_slash = false, end = i + 1;
    if (c == '.') {
      if (!start_dot)
        start_dot = i;
      else if (pre_dot_state != 1)
        pre_dot_state = 1;
    } else if (start_dot) {
      pre_dot_state = -1;
    }
  }
  // Empty when there is no dot, when nothing comes before the last dot (as in ".bashrc"), or when
  // the component is exactly "..". "a.b.txt" gives ".txt" and "a." gives ".".
  if (!start_dot || !end || pre_dot_state == 0 ||
      (pre_dot_state == 1 && *start_dot == *end - 1 && *start_dot == start_part + 1))
    return "";
  return std::string(path.substr(*start_dot, *end - *start_dot));
}

bool is_absolute(std::string_view path) {
  if (path.empty()) return false;
  // "c:x" is drive-relative, so it is not absolute.
  return is_separator(path[0]) || (has_drive(path) && separator_at(path, 2));
}

}  // namespace velomarch::windows_path
