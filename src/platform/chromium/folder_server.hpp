#pragma once
// Serves a folder at an intercepted address, so a web developer can run their own build of the
// service page against the native layer (--serve DIR).
#include <filesystem>
#include <string>

#include "platform/chromium/intercepted_request.hpp"

namespace velomarch::chromium {

// The answer for `url` (an absolute URL under the served address): the file at its path inside
// `root`, index.html for a folder, 404 for anything missing or outside the folder.
InterceptedResponse serve_from_folder(const std::filesystem::path& root, const std::string& url);

}  // namespace velomarch::chromium
