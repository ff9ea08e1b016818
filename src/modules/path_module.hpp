#pragma once
// The `path` extension: the base directories and Windows path text for the page.
//   resolve_directory {directory, path?}  the folder of a base directory (App* below the identifier,
//                                         AppLog in "logs"); `path` only under Resource, kept inside
//   resolve {paths}, join {paths}, normalize/dirname/extname/is_absolute {path}, basename {path, ext?}
// Relative paths resolve against the process's current directory.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "modules/path_platform.hpp"
#include "shell/extension.hpp"

namespace velomarch::modules {

// "unknown path" when the platform has no folder for it.
Result<std::string> resolve_directory(const PathPlatform& platform, std::string_view identifier,
                                      BaseDirectory directory, std::optional<std::string_view> path);

// `page_script` defines the page's separator and delimiter.
std::unique_ptr<shell::Extension> make_path_module(std::optional<std::string> page_script,
                                                   std::shared_ptr<const PathPlatform> platform);

}  // namespace velomarch::modules
