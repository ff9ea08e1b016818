/*
 * Looks up a compiled-in page asset by exact path, without building a std::string key.
 */
#include "config/page_assets.hpp"

namespace velomarch {

std::optional<std::span<const std::uint8_t>> PageAssetTable::find(std::string_view path) const {
  if (auto it = assets.find(path); it != assets.end()) return it->second;
  return std::nullopt;
}

}  // namespace velomarch
