#include "platform/chromium/folder_server.hpp"

#include <fstream>
#include <iterator>
#include <map>

#include "core/text.hpp"
#include "core/url.hpp"

namespace velomarch::chromium {
namespace {

std::string content_type_of(const std::filesystem::path& file) {
  static const std::map<std::string, std::string> types = {{".html", "text/html; charset=utf-8"},
                                                           {".htm", "text/html; charset=utf-8"},
                                                           {".js", "text/javascript; charset=utf-8"},
                                                           {".mjs", "text/javascript; charset=utf-8"},
                                                           {".css", "text/css; charset=utf-8"},
                                                           {".json", "application/json"},
                                                           {".svg", "image/svg+xml"},
                                                           {".png", "image/png"},
                                                           {".jpg", "image/jpeg"},
                                                           {".jpeg", "image/jpeg"},
                                                           {".gif", "image/gif"},
                                                           {".webp", "image/webp"},
                                                           {".ico", "image/x-icon"},
                                                           {".wasm", "application/wasm"},
                                                           {".woff", "font/woff"},
                                                           {".woff2", "font/woff2"},
                                                           {".txt", "text/plain; charset=utf-8"},
                                                           {".map", "application/json"}};
  auto it = types.find(file.extension().string());
  return it == types.end() ? "application/octet-stream" : it->second;
}

InterceptedResponse not_found(const std::string& what) {
  InterceptedResponse response;
  response.status = 404;
  response.headers["Content-Type"] = "text/plain; charset=utf-8";
  const std::string body = "not found: " + what;
  response.body.assign(body.begin(), body.end());
  return response;
}

}  // namespace

InterceptedResponse serve_from_folder(const std::filesystem::path& root, const std::string& url) {
  const auto parsed = Url::parse(url);
  if (!parsed) return not_found(url);
  const std::string path = parsed->path();  // decoded once, as the browser encoded it once
  // Only plain components: nothing may climb out of the folder.
  std::filesystem::path relative;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string part = path.substr(start, end - start);
    if (part == "..") return not_found(path);
    if (!part.empty() && part != ".") relative /= part;
    start = end + 1;
  }
  std::filesystem::path file = root / relative;
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) file /= "index.html";
  std::ifstream in(file, std::ios::binary);
  if (!in) return not_found(path);
  InterceptedResponse response;
  response.headers["Content-Type"] = content_type_of(file);
  response.headers["Cache-Control"] = "no-store";
  response.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return response;
}

}  // namespace velomarch::chromium
