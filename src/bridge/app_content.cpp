/*
 * Serves the compiled-in page assets. It percent-decodes the request path, tries several candidate
 * asset names in order, and takes the content type from the matched file's extension.
 */
#include "bridge/app_content.hpp"

#include "core/text.hpp"

namespace velomarch::bridge {
namespace {
std::string_view mime_for(std::string_view path) {
  static const std::pair<std::string_view, std::string_view> kTypes[] = {
      {".html", "text/html"},        {".js", "text/javascript"}, {".mjs", "text/javascript"}, {".css", "text/css"},
      {".json", "application/json"}, {".svg", "image/svg+xml"},  {".png", "image/png"},       {".ico", "image/x-icon"},
      {".wasm", "application/wasm"}, {".txt", "text/plain"}};
  // The first matching suffix wins, and matching is case-sensitive, so "INDEX.HTML" falls through
  // to application/octet-stream.
  for (auto [ext, type] : kTypes)
    if (path.size() >= ext.size() && path.substr(path.size() - ext.size()) == ext) return type;
  return "application/octet-stream";
}
}  // namespace

AppContentResponse serve_app_content(const PageAssetTable& table, std::string_view request_path) {
  // One trailing slash is dropped, so "docs/" is looked up as "docs", then "docs.html", then
  // "docs/index.html".
  if (!request_path.empty() && request_path.back() == '/') request_path.remove_suffix(1);
  std::string path = percent_decode(request_path);
  if (path.empty())
    path = "index.html";
  else if (path.front() == '/')
    path.erase(0, 1);

  // The last candidate makes any unknown path serve index.html when it exists. A 500 reply comes
  // only when index.html itself is missing too.
  for (const std::string& candidate : {path, path + ".html", path + "/index.html", std::string("index.html")}) {
    if (auto bytes = table.find(candidate))
      return {200, std::string(mime_for(candidate)), {bytes->begin(), bytes->end()}};
  }
  const std::string text = "asset not found: " + path;
  return {500, "text/plain", {text.begin(), text.end()}};
}

}  // namespace velomarch::bridge
