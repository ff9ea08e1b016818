#pragma once
// Semantic versions (major.minor.patch[-pre][+build]), as the package details carry them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velomarch {

struct SemanticVersion {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::string pre;    // empty: no pre-release part
  std::string build;  // empty: no build metadata

  static std::optional<SemanticVersion> parse(std::string_view text);
  std::string to_string() const;
  friend bool operator==(const SemanticVersion&, const SemanticVersion&) = default;
};

}  // namespace velomarch
