#pragma once
// The answers at the app-content origin: the compiled-in page assets, looked up by the request's
// path.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/page_assets.hpp"

namespace velomarch::bridge {

struct AppContentResponse {
  int status = 200;
  std::string content_type;
  std::vector<std::uint8_t> body;
};

// Answers a request for `request_path` (the URL path, still percent-encoded) at the app-content origin.
AppContentResponse serve_app_content(const PageAssetTable& table, std::string_view request_path);

}  // namespace velomarch::bridge
