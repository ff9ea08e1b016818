#pragma once
// A capability grants permissions of the manifests to windows and origins; resolving it yields the
// access table the permission check reads.
#include <span>
#include <string_view>

#include "access/access_table.hpp"
#include "access/permission_manifest.hpp"

namespace velomarch::access {

struct Capability {
  std::span<const std::string_view> windows;   // glob patterns over window labels
  std::span<const std::string_view> webviews;  // glob patterns over webview labels
  bool local = true;
  std::span<const std::string_view> remote_urls;  // glob patterns over page URLs
  std::span<const std::string_view> permissions;  // "<manifest key>:<identifier>"
};

// Throws std::runtime_error when a reference names nothing or a pattern does not compile: the
// data is compiled in, so either is a build mistake caught at start-up.
AccessTable resolve_capabilities(const ManifestMap& manifests, std::span<const Capability> capabilities);

}  // namespace velomarch::access
