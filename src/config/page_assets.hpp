#pragma once
// Pages the shell could serve itself at its app-content origin, compiled in. Empty in this build:
// the page is remote, so every request there ends in the not-found answer (bridge/app_content).
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velomarch {

struct PageAssetTable {
  std::map<std::string, std::span<const std::uint8_t>, std::less<>> assets;
  std::vector<std::string> global_hashes;
  std::map<std::string, std::vector<std::string>, std::less<>> page_hashes;

  std::optional<std::span<const std::uint8_t>> find(std::string_view path) const;
};

}  // namespace velomarch
