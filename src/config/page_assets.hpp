#pragma once
// Pages the shell could serve itself at its app-content origin. Empty in this build: the page is
// remote, so every request there ends in the not-found answer.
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

struct AppContentResponse {
  int status = 200;
  std::string content_type;
  std::vector<std::uint8_t> body;
};

// Answers a request for `request_path` (the URL path, still percent-encoded) at the app-content origin.
AppContentResponse serve_app_content(const PageAssetTable& table, std::string_view request_path);

}  // namespace velomarch
