// Glob patterns and the opener's scope over them. Input: a pattern, a line feed, a target text.
// Matching ends quickly on any pattern; a pattern made from a text with its special characters
// bracketed matches that text and nothing longer; no path that climbs out with ".." is opened.
#include "core/glob.hpp"
#include "fuzz_check.hpp"
#include "opener/opener_scope.hpp"

using namespace velomarch;

namespace {

std::string literal_pattern(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '*' || c == '?' || c == '[') {
      out += '[';
      out += c;
      out += ']';
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [pattern_text, target] = fuzz_split(fuzz_text(data, size));
  if (const auto pattern = GlobPattern::compile(pattern_text)) (void)pattern->matches(target);

  const auto exact = GlobPattern::compile(literal_pattern(target));
  FUZZ_CHECK(exact && exact->matches(target));
  FUZZ_CHECK(!exact->matches(std::string(target) + "x"));

  // The opener's scope: allow every path and URL the pattern names.
  access::ScopeLists lists;
  lists.allow.push_back(json::object{{"path", json::string(pattern_text)}});
  lists.allow.push_back(json::object{{"url", json::string(pattern_text)}});
  const auto scope = opener::OpenerScope::from_lists({&lists});
  const bool path_allowed = scope.allows(opener::TargetKind::Path, target, std::nullopt);
  (void)scope.allows(opener::TargetKind::Url, target, std::nullopt);
  if (path_allowed) {
    bool climbs = false;
    std::size_t start = 0;
    while (start <= target.size()) {
      std::size_t end = std::min(target.find_first_of("/\\", start), target.size());
      climbs |= target.substr(start, end - start) == "..";
      start = end + 1;
    }
    FUZZ_CHECK(!climbs);
  }
  return 0;
}
